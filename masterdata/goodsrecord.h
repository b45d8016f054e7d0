#pragma once
#include <QImage>
#include <QSqlDatabase>
#include <QString>

// One goods record of t_goods_info with its prices under the built-in price
// strategies "零售价", "会员价" and "换购价", as the goods editor reads and
// writes it. Later writers of goods (the opening stock, the spreadsheet
// import) use the same pieces inside their own transaction.
struct GoodsRecordData
{
    int goodsid = 0;
    QString tm;        // barcode
    QString goods;     // name
    QString spec;
    QString unit;
    QString color;
    QString company;   // maker or origin
    QString cls;       // class (column "class")
    QString zbtm;      // own code
    QString gtbh;      // shelf number
    QString hsunit;    // split unit
    QString bz;
    double hstotal = 0;   // split ratio
    double kcsx = 0;      // stock upper limit
    double kcxx = 0;      // stock lower limit
    double ckjj = 0;      // reference purchase price
    double cksj = 0;      // reference selling price
    double jjtc = 0;      // commission per unit
    double hgamount = 0;  // trade-up: bill amount that qualifies
    double hgprice = 0;   // trade-up price, also the strategy price "换购价"
    int dpjf = 0;         // points per unit sold
    bool dpjfqy = true;   // earns points
    bool zp = true;       // may be given as a gift
    bool spjr = false;    // purchase forbidden
    bool spjx = false;    // sale forbidden
    bool fkc = false;     // sale below zero stock
    bool hg = false;      // takes part in trade-up
    QImage photo;         // the picture; null: none (stored as JPEG by GoodsPhoto)
    double retailPrice = 0;  // strategy "零售价"
    double memberPrice = 0;  // strategy "会员价"
};

class GoodsRecord
{
public:
    static const char *const RetailStrategy;   // "零售价"
    static const char *const MemberStrategy;   // "会员价"
    static const char *const TradeUpStrategy;  // "换购价"

    explicit GoodsRecord(const QSqlDatabase &db);

    // Reads a goods with its three strategy prices (a missing price reads 0;
    // hgprice is the strategy price "换购价", not the column) and its photo.
    // False when there is no such goods.
    bool load(int goodsid, GoodsRecordData *data) const;

    // A new goods in one transaction: the missing strategies "零售价" and
    // "会员价" (and "换购价" when it takes part in trade-up), the key from
    // NextGoodsId, the record and its strategy prices. Returns the new key.
    // A failure rolls all of it back and throws SqlError.
    int addNew(const GoodsRecordData &data);
    // Changes the goods edited.goodsid in one transaction, writing only what
    // differs between `loaded` (the goods as the editor read it) and `edited`
    // (its boxes now), so that what another workstation changed meanwhile in
    // the other columns and prices stays. The pinyin code follows the name.
    // A strategy price is written when its box changed; "换购价" also when
    // trade-up is newly checked, and an unchecked trade-up leaves a stored
    // "换购价" as it is. The photo is written when edited.photo holds one.
    // Returns false when nothing changed (nothing is written). A goods that
    // is gone throws SqlError naming it.
    bool modify(const GoodsRecordData &loaded, const GoodsRecordData &edited);

    // The pieces, for writers that run inside their own transaction.
    // A new goods with the key in data.goodsid: the missing strategies, the
    // record and its strategy prices, as addNew writes them.
    void insertNew(const GoodsRecordData &data);
    // Appends the record with the key in data.goodsid.
    void insertRecord(const GoodsRecordData &data);
    // The retail, member and (when hg) trade-up prices of the record.
    void writeBasePrices(const GoodsRecordData &data);
    // Prices stored: RoundTo6 of the value.
    double strategyPrice(int goodsid, const QString &strategy, bool *found = nullptr) const;

private:
    QSqlDatabase m_db;
};
