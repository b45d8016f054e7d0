#include "masterdata/goodsphoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "platform/sqlexec.h"
#include "platform/videocap.h"

namespace GoodsPhoto {

QString storedKind()
{
    return QStringLiteral("0");
}

QByteArray jpegBytes(const QImage &picture)
{
    if (picture.isNull())
        return QByteArray();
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
    return QImage::fromData(stored);  // the format is read from the bytes
}

QImage takePhoto(TVideoCap *cap, QString *error)
{
    if (!cap || !cap->SaveFrameBmp()) {
        *error = QStringLiteral("拍摄照片失败");
        return QImage();
    }
    const QString bmpPath = cap->singleImagePath();
    QImage bitmap;
    if (!bitmap.load(bmpPath)) {
        *error = QStringLiteral("无法读取照片文件%1").arg(QFileInfo(bmpPath).fileName());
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
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        *error = QStringLiteral("无法读取图片文件%1").arg(QFileInfo(path).fileName());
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
