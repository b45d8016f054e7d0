#pragma once
#include <QByteArray>
#include <QString>

// Text as the receipt printer and config.ini see it: code page 936 (GBK) bytes.
// A column is one byte, so a Chinese character is two columns wide. Characters
// outside GBK become "?".
namespace Gbk {
QByteArray encode(const QString &text);
// The bytes a receipt printer or customer display is sent: encode(), with
// the euro sign "?" as well. GBK gives it the single byte 0x80, which a
// GB18030 printer refuses (GB18030 has it at four bytes), so it is treated
// as the characters outside GBK.
QByteArray deviceBytes(const QString &text);
QString decode(const QByteArray &bytes);
int width(const QString &text);
// The longest start of text that fits in columns, never splitting a character.
QString cut(const QString &text, int columns);
// Cut to columns, then filled with spaces on the right (padRight), the left
// (padLeft) or both sides, the extra space on the right (center).
QString padRight(const QString &text, int columns);
QString padLeft(const QString &text, int columns);
QString center(const QString &text, int columns);
}
