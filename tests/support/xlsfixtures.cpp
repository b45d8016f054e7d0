/*
 * Builds spreadsheet test inputs byte by byte: little-endian field writers, a patch that swaps one
 * BIFF8 NUMBER record for another cell record, and a minimal compound document holding the stream
 * in its mini stream. Both public functions return new byte arrays and leave their input
 * unchanged.
 */
#include "xlsfixtures.h"

#include <QtEndian>
#include <cstring>

namespace XlsFixtures {

namespace {

// The caller must already have sized b past at + 2; nothing grows the array.
void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    put16(b, 0, v);
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}

QByteArray leDouble(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);  // little-endian machines only, as the tests run
    return b;
}

void directoryEntry(QByteArray &sector, int index, const QString &name, quint8 type, quint32 child, quint32 start,
                    quint32 size)
{
    // Each directory entry takes 128 bytes, so a 512-byte sector holds four.
    const int at = index * 128;
    // The name is written as UTF-16 in the first 64 bytes; a name longer than 31 characters would
    // run into the field at 0x40.
    for (int i = 0; i < name.size(); ++i)
        put16(sector, at + 2 * i, name.at(i).unicode());
    // Length in bytes including the terminator: "Workbook" has 8 characters, so the value is 18.
    put16(sector, at + 0x40, quint16(2 * (name.size() + 1)));
    sector[at + 0x42] = char(type);
    sector[at + 0x43] = 1;  // black
    // Left and right siblings are empty; only the child field links entries, here the root entry
    // to entry 1.
    put32(sector, at + 0x44, 0xFFFFFFFF);
    put32(sector, at + 0x48, 0xFFFFFFFF);
    put32(sector, at + 0x4C, child);
    put32(sector, at + 0x74, start);
    put32(sector, at + 0x78, size);
}

} // namespace

QByteArray replaceNumberCell(const QByteArray &stream, double marker, Cell cell)
{
    // NUMBER: type 0x0203, length 14, row, column, XF, value.
    const QByteArray head = le16(0x0203) + le16(14);
    const QByteArray value = leDouble(marker);
    // Each match of the 4-byte header is checked; the search moves one byte on, so a header found
    // inside another record's data is passed over when its value bytes differ.
    for (int at = stream.indexOf(head); at >= 0; at = stream.indexOf(head, at + 1)) {
        // The value sits at offset 10: 4 header bytes, then 6 for row, column and XF.
        if (stream.mid(at + 10, 8) != value)
            continue;
        const QByteArray place = stream.mid(at + 4, 6);  // row, column, XF
        QByteArray record;
        if (cell == Cell::Formula) {
            // FORMULA: result 42, no flags, the tokens ptgInt 42.
            const QByteArray tokens = QByteArray("\x1E", 1) + le16(42);
            // Data length is 6 + 8 + 2 + 4 + 2 + 3 = 25 bytes.
            const QByteArray data = place + leDouble(42) + le16(0) + le32(0) + le16(quint16(tokens.size())) + tokens;
            record = le16(0x0006) + le16(quint16(data.size())) + data;
        } else {
            // BOOLERR: the value TRUE, or the error #DIV/0! (code 7, error flag set).
            const QByteArray data = place + (cell == Cell::Boolean ? QByteArray("\x01\x00", 2) : QByteArray("\x07\x01", 2));
            record = le16(0x0205) + le16(quint16(data.size())) + data;
        }
        // Cuts out the 18-byte NUMBER record (4 header + 14 data); only the first record with the
        // marker is replaced.
        return stream.left(at) + record + stream.mid(at + 18);
    }
    // Without a matching record the stream comes back unchanged.
    return stream;
}

QByteArray compoundWithMiniStream(const QByteArray &stream)
{
    const quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF;
    // Rounds up to 64-byte mini sectors: a 100-byte stream needs 2, which is 128 bytes.
    const int miniSectors = (stream.size() + 63) / 64;
    QByteArray mini = stream;
    mini.append(QByteArray(miniSectors * 64 - stream.size(), '\0'));
    // The mini stream is then padded to whole 512-byte sectors: 128 bytes need 1 sector.
    const int dataSectors = (mini.size() + 511) / 512;
    mini.append(QByteArray(dataSectors * 512 - mini.size(), '\0'));

    // Sector 0: the FAT; 1: the directory; 2: the mini FAT; 3...: the mini stream.
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 0x0003);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    // These header values match the layout: one FAT sector, the directory at sector 1, the mini
    // FAT at sector 2, and the FAT itself listed as sector 0.
    put32(header, 0x2C, 1);
    put32(header, 0x30, 1);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, 2);
    put32(header, 0x40, 1);
    put32(header, 0x44, end);
    put32(header, 0x48, 0);
    put32(header, 0x4C, 0);
    for (int i = 1; i < 109; ++i)
        put32(header, 0x4C + 4 * i, free);

    QByteArray fat(512, '\xFF');
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, end);
    put32(fat, 8, end);
    // The mini stream's sectors begin at 3 and are chained in order; with one data sector, sector
    // 3 holds end.
    for (int s = 0; s < dataSectors; ++s)
        put32(fat, 4 * (3 + s), s + 1 < dataSectors ? quint32(4 + s) : end);

    QByteArray directory(512, '\0');
    for (int e = 0; e < 4; ++e) {
        put32(directory, e * 128 + 0x44, free);
        put32(directory, e * 128 + 0x48, free);
        put32(directory, e * 128 + 0x4C, free);
    }
    // The root entry's start sector 3 and size miniSectors * 64 place the mini stream: 128 bytes
    // for a 100-byte stream.
    directoryEntry(directory, 0, QStringLiteral("Root Entry"), 5, 1, 3, quint32(miniSectors * 64));
    // The workbook starts at mini sector 0 with its exact, unpadded size.
    directoryEntry(directory, 1, QStringLiteral("Workbook"), 2, free, 0, quint32(stream.size()));

    QByteArray miniFat(512, '\xFF');
    // Chains the mini sectors: for 2 of them, 0 points to 1 and 1 holds end.
    for (int s = 0; s < miniSectors; ++s)
        put32(miniFat, 4 * s, s + 1 < miniSectors ? quint32(s + 1) : end);

    return header + fat + directory + miniFat + mini;
}

} // namespace XlsFixtures
