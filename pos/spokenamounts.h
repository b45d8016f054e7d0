#pragma once
#include <QString>
#include <QStringList>

// The amounts said aloud after a sale: "收您" and the cash received, "找您"
// and the change, read out from recorded clips (digits, place words,
// currency units). Amounts are single-precision numbers, as the
// announcement has always read them, and are rounded half up to the number
// of decimals the workstation chose.
namespace SpokenAmounts {

// The amount rounded half up to the given decimals (none when 0 or less),
// as its shortest text: 17.4 with one decimal gives "17.4", 12.96 gives "13".
QString RoundAmountText(int decimals, float amount);

// The clips that say one amount, by name (ONE .. NINE, LING, SHI, BAI, QIAN,
// WAN, YUAN, JIAO, FEN, ZHEN, FU), in order: 105 gives ONE BAI LING FIVE
// YUAN ZHEN, 10.05 with two decimals ONE SHI YUAN LING JIAO FIVE FEN. Place
// words cover up to seven integer digits.
QStringList SpeakAmount(int decimals, float amount);

// The clip file of a name in the female set or the male set ("M" + name),
// under sound/amounts of the program folder.
QString clipFile(const QString &name, bool female);

// One announcement: what it plays, in order, a pause given as an empty name.
// SN, pause, the received amount, pause, ZN, pause, the change. Texts that
// are not numbers, or decimals that are not a whole number, end it where
// the announcement stops.
QStringList Announcement(const QString &received, const QString &change, const QString &decimalsText);

// The pause between the parts of an announcement.
constexpr int PauseMs = 100;

} // namespace SpokenAmounts
