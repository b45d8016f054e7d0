#pragma once

// Keys that the program chooses itself: the largest key in use plus one (1
// when none is in use), read from the key views of the database through the
// data module's shared queries. Nothing is reserved: two calls without a saved
// row in between give the same number, which the document postings rely on
// (every line and the header of one posting ask, and all get one number,
// because t_bseqid lists header numbers only).
//
// Each allocator leaves its key in its global, as callers read it right after
// the call, and also returns it. Database errors throw SqlError and reach the
// caller (a posting rolls back). A key that would pass the largest 32-bit value
// throws SqlError too, rather than wrapping round to a used key.
// All of them need t_dm.

extern int newuserid;
extern int newcompanyid;
extern int newbseqid;
extern int newjsbseqid;
extern int newjgclid;
extern int newmemberid;
extern int newgoodsid;

int NextUserId();        // t_user_id.userid       -> newuserid
int NextCompanyId();     // t_company_id.companyid -> newcompanyid
int NextBillSeqId();     // t_bseqid.bseqid        -> newbseqid
int NextSettleSeqId();   // t_js_bseqid.jsbseqid   -> newjsbseqid
int NextPriceClassId();  // t_price_cl_id.jgclid   -> newjgclid
int NextMemberId();      // t_member_id.memberid   -> newmemberid
int NextGoodsId();       // t_goods_id.goodsid     -> newgoodsid

// The next value of a goods' counter of incoming postings (t_packno.packno)
// and of outgoing and return postings (t_packthno.packthno): the stored value
// plus one, 1 when the goods has no row. The shared query packno / packthno is
// left open on the goods' row so the posting can append or edit it.
int NextPackNo(int goodsid);
int NextPackReturnNo(int goodsid);
