#include "masterdata/goodsphoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "platform/sqlexec.h"
#include "platform/videocap.h"

namespace GoodsPhoto {

namespace {

// Decodes a picture at most StoredSide pixels on its longer side. The
// header's size is read first: a picture larger than the limits is refused
// before any pixel is decoded (when the format decodes scaled, as JPEG does,
// only with refuseOversize). JPEG is decoded at the reduced size directly,
// which is fast and small whatever the file holds. *oversize: the picture's
// size when it was refused for it.
QImage readBounded(QImageReader &reader, bool refuseOversize, QSize *oversize)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QImage();
    const bool tooLarge = size.width() > MaxSide || size.height() > MaxSide;
    if (tooLarge && (refuseOversize || !reader.supportsOption(QImageIOHandler::ScaledSize))) {
        *oversize = size;
        return QImage();
    }
    if (size.width() > StoredSide || size.height() > StoredSide)
        reader.setScaledSize(size.scaled(StoredSide, StoredSide, Qt::KeepAspectRatio));
    return storable(reader.read());
}

QString oversizeText(const QString &fileName, const QSize &size)
{
    return QStringLiteral("图片文件%1太大（%2×%3像素），请选择长宽都不超过%4像素的图片")
        .arg(fileName)
        .arg(size.width())
        .arg(size.height())
        .arg(MaxSide);
}

} // namespace

QString storedKind()
{
    return QStringLiteral("0");
}

QImage storable(const QImage &picture)
{
    if (picture.isNull() || (picture.width() <= StoredSide && picture.height() <= StoredSide))
        return picture;
    return picture.scaled(StoredSide, StoredSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray jpegBytes(const QImage &stored)
{
    if (stored.isNull())
        return QByteArray();
    const QImage picture = storable(stored);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: flatten onto white rather than let it turn black.
    QImage opaque = picture;
    if (opaque.hasAlphaChannel()) {
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, picture);
    }
    if (!opaque.save(&buffer, "JPG"))
        return QByteArray();
    return bytes;
}

QImage decode(const QByteArray &stored)
{
    if (stored.isEmpty())
        return QImage();
    // A picture an older version stored as it came (any size) still shows,
    // scaled as it is shown; the next save stores it at that size.
    QByteArray bytes = stored;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);  // the format is read from the bytes
    QSize oversize;
    return readBounded(reader, false, &oversize);
}

QImage takePhoto(TVideoCap *cap, QString *error)
{
    if (!cap || !cap->SaveFrameBmp()) {
        *error = QStringLiteral("拍摄照片失败");
        return QImage();
    }
    const QString bmpPath = cap->singleImagePath();
    QImageReader reader(bmpPath);
    reader.setDecideFormatFromContent(true);
    QSize oversize;
    const QImage bitmap = readBounded(reader, true, &oversize);
    if (bitmap.isNull()) {
        *error = oversize.isValid() ? oversizeText(QFileInfo(bmpPath).fileName(), oversize)
                                    : QStringLiteral("无法读取照片文件%1").arg(QFileInfo(bmpPath).fileName());
        return QImage();
    }
    const QByteArray jpeg = jpegBytes(bitmap);
    const QString jpgPath = QFileInfo(bmpPath).absolutePath() + QStringLiteral("/Capture.jpg");
    QFile file(jpgPath);
    if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jpeg) != jpeg.size()
        || !file.flush()) {
        *error = QStringLiteral("无法写入照片文件Capture.jpg");
        return QImage();
    }
    return decode(jpeg);
}

QImage loadPictureFile(const QString &path, QString *error)
{
    const QFileInfo file(path);
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("图片文件%1太大（%2MB），请选择不超过%3MB的图片")
                     .arg(file.fileName())
                     .arg((file.size() + 1024 * 1024 - 1) / (1024 * 1024))
                     .arg(MaxFileBytes / (1024 * 1024));
        return QImage();
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QSize oversize;
    const QImage picture = readBounded(reader, true, &oversize);
    if (picture.isNull())
        *error = oversize.isValid() ? oversizeText(file.fileName(), oversize)
                                    : QStringLiteral("无法读取图片文件%1").arg(file.fileName());
    return picture;
}

QVariant jpgValue(const QImage &picture)
{
    const QByteArray bytes = jpegBytes(picture);
    return bytes.isEmpty() ? QVariant(QVariant::ByteArray) : QVariant(bytes);
}

QString jpgbsValue(const QImage &picture)
{
    return picture.isNull() ? QString() : storedKind();
}

QImage read(const QSqlDatabase &db, qint64 goodsid)
{
    const QVariant stored = Sql::scalar(db, QStringLiteral("select jpg from t_goods_info where goodsid=:a"),
                                        {{QStringLiteral("a"), goodsid}});
    return decode(stored.toByteArray());
}

void write(const QSqlDatabase &db, qint64 goodsid, const QImage &picture)
{
    if (picture.isNull())
        return;
    Sql::exec(db, QStringLiteral("update t_goods_info set jpg=:j, jpgbs=:k where goodsid=:a"),
              {{QStringLiteral("j"), jpgValue(picture)},
               {QStringLiteral("k"), storedKind()},
               {QStringLiteral("a"), goodsid}});
}

void clear(const QSqlDatabase &db, qint64 goodsid)
{
    Sql::exec(db, QStringLiteral("update t_goods_info set jpg=null, jpgbs='' where goodsid=:a"),
              {{QStringLiteral("a"), goodsid}});
}

} // namespace GoodsPhoto
