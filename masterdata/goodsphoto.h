#pragma once
#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TVideoCap;

// Goods photos: what the photo page of the goods editor calls. A photo is
// always stored in t_goods_info.jpg as JPEG with the kind flag jpgbs "0"; a
// stored picture is decoded by its bytes, whatever the flag says, so pictures
// stored in another format (a bitmap flagged "1", or anything flagged "0")
// still show, and are stored as JPEG the next time the goods is saved.
//
// Failures come back as Chinese text in *error; database errors throw SqlError.
namespace GoodsPhoto {

// The kind flag of every stored photo.
QString storedKind();  // "0"

// A photo is stored at most StoredSide pixels on its longer side (the size the
// forms show it at), so the database and its backups stay small. A picture
// file larger than MaxFileBytes, or whose header gives a side above MaxSide,
// is refused before it is decoded.
constexpr int StoredSide = 1024;
constexpr qint64 MaxFileBytes = 20 * 1024 * 1024;
constexpr int MaxSide = 8192;

// The picture scaled down (keeping its proportions) to at most StoredSide
// pixels on its longer side; a smaller one as it is.
QImage storable(const QImage &picture);

// "拍照": the control saves its frame as Capture.bmp in the program folder
// (SingleImageFile); that file is read (scaled to the stored size), turned
// into JPEG with the default quality and written as Capture.jpg beside it.
// Returns the picture as it will be stored (decoded from the JPEG). Not
// connected or no frame: null with "拍摄照片失败"; the bitmap unreadable or
// too large, or Capture.jpg not writable: null with a message naming the file.
QImage takePhoto(TVideoCap *cap, QString *error);

// "选择图片": a picture file the operator chose, scaled to the stored size;
// null with a message when it cannot be read or is too large.
QImage loadPictureFile(const QString &path, QString *error);

// The JPEG bytes of a picture (default quality) at the stored size; empty for
// a null picture.
QByteArray jpegBytes(const QImage &picture);
// A stored picture decoded by its content (JPEG, BMP, PNG ...) at most at the
// stored size (a large JPEG is decoded scaled); null for empty or unreadable
// bytes, and for a picture beyond the limits in a format that cannot be
// decoded scaled.
QImage decode(const QByteArray &stored);

// The values the goods row gets: jpg (JPEG bytes, NULL without a picture) and
// jpgbs ("0" with a picture, "" without). For the editor's own insert or update.
QVariant jpgValue(const QImage &picture);
QString jpgbsValue(const QImage &picture);

// The show step: the goods' stored picture, null when there is none or it
// cannot be decoded.
QImage read(const QSqlDatabase &db, qint64 goodsid);
// The save step: the picture as JPEG with the flag "0". A null picture
// changes nothing (a save without a picture keeps a stored one). Runs inside
// the caller's transaction when there is one.
void write(const QSqlDatabase &db, qint64 goodsid, const QImage &picture);
// "清空图片" on a goods being modified: jpg NULL, jpgbs "".
void clear(const QSqlDatabase &db, qint64 goodsid);

} // namespace GoodsPhoto
