#pragma once
#include <QByteArray>
#include <QString>

// Quick-search codes (the pym column): the initials of a name's Chinese
// characters in pinyin, so that 可口可乐 is found by typing kkkl.
//
// The walk works on the GBK bytes of the name and knows only GB2312 pairs (both
// bytes above 0xA0): ASCII passes through unchanged (upper case stays upper
// case), spaces are removed, GB2312 characters become their lower-case
// initial, GB2312 symbols and radical forms vanish. Characters of the GBK
// extension are not pairs to the walk; their bytes come out as described at
// GetPinyinCodeBytes.

// The quick-search code of a name; any text, the empty one included.
QString GetPinyinCode(const QString &name);

// The walk itself, GBK bytes in, bytes out:
// - every space (0x20) is removed first;
// - a byte of 0xA0 or less is copied and drops a pending first byte;
// - a byte above 0xA0 becomes the pending first byte, or, when one is
//   pending, forms a pair with it whose initial is appended;
// - a first byte still pending at the end is dropped.
// So an extension character 81..A0 xx is copied whole when xx <= 0xA0 (and
// when xx > 0xA0, xx pairs with the next byte), and a pair whose first byte
// is above 0xA0 and second at most 0xA0 loses its first byte.
QByteArray GetPinyinCodeBytes(const QByteArray &gbk);

// The initial of one character given as its two GBK bytes: one lower-case
// letter (never i, u or v), or the empty text for symbols, radical forms,
// unassigned codes and anything that is not two bytes.
QString GetPinyinInitial(const QByteArray &pair);

// The same for the 16-bit code (first byte * 256 + second byte); 0 when the
// code has no initial.
char pinyinInitialOf(quint16 code);

// Generated data (common/pinyintable.cpp, by tools/gen_pinyin_table.py): GB2312
// level 2 is ordered by radical, not by pinyin, so each of its codes D8A1 to
// F7FE has a letter of its own; rows of 94 cells, "-" where there is none.
namespace PinyinTable {
constexpr quint16 Level2First = 0xD8A1;
constexpr quint16 Level2Last = 0xF7FE;
constexpr int CellsPerRow = 94;
constexpr int Level2Size = 32 * CellsPerRow; // 3008
extern const char level2Initials[Level2Size + 1];
}
