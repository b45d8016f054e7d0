#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "app/appsetup.h"
#include "masterdata/goodsphoto.h"
#include "platform/capturedevice.h"
#include "platform/sqlexec.h"
#include "platform/videocap.h"
#include "testdatabase.h"

// Goods photos: taken from a still-image source in place of a camera, stored
// as JPEG with the flag "0" and shown again; pictures stored in another format
// are still shown and become JPEG when saved.
namespace {

QImage testCard()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 160, 120, Qt::red);
    p.fillRect(160, 120, 160, 120, Qt::blue);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

// Close enough after JPEG compression.
bool looksLike(const QColor &got, const QColor &want)
{
    return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40
           && qAbs(got.blue() - want.blue()) < 40;
}

void addGoods(int goodsid, const QVariant &jpg = QVariant(QVariant::ByteArray), const QString &jpgbs = QString())
{
    Sql::exec("insert into t_goods_info (goodsid, goods, jpg, jpgbs) values (:a, '相机', :j, :k)",
              {{"a", goodsid}, {"j", jpg}, {"k", jpgbs}});
}

QByteArray storedBytes(int goodsid)
{
    return Sql::scalar("select jpg from t_goods_info where goodsid=:a", {{"a", goodsid}}).toByteArray();
}

QString storedKind(int goodsid)
{
    return Sql::scalar("select jpgbs from t_goods_info where goodsid=:a", {{"a", goodsid}}).toString();
}

// A JPEG whose header claims another size: the bytes of a small picture with
// the frame's height and width rewritten (the pixels do not match it).
QByteArray jpegClaiming(int width, int height)
{
    QByteArray bytes = encoded(testCard(), "JPG");
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    // FF C0, length (2), precision (1), height (2), width (2).
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QImage plain(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QPainter(&image).fillRect(0, 0, width / 2, height / 2, Qt::yellow);
    return image;
}

} // namespace

class TestGoodsPhoto : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<StillImageBackend> backend;

private slots:
    void init()
    {
        tdb.reset(new TestDatabase);
        QVERIFY2(tdb->ok(), qPrintable(tdb->error()));
        backend.reset(new StillImageBackend({testCard()}));
        Capture::setBackend(backend.get());
    }
    void cleanup()
    {
        Capture::setBackend(nullptr);
        backend.reset();
        tdb.reset();
    }

    // "准备拍照", "拍照", save, then the show step reads the same picture back.
    void photoTakenStoredAndShown()
    {
        addGoods(7);
        TVideoCap cap;
        cap.setDriverIndex(0);
        cap.setDriverOpen(true);
        cap.setVideoPreview(true);
        QString error;
        const QImage photo = GoodsPhoto::takePhoto(&cap, &error);
        QVERIFY2(!photo.isNull(), qPrintable(error));
        QVERIFY(QFile::exists(tdb->filePath("Capture.bmp")));
        QFile jpg(tdb->filePath("Capture.jpg"));
        QVERIFY(jpg.open(QIODevice::ReadOnly));
        QVERIFY(isJpeg(jpg.readAll()));

        GoodsPhoto::write(tdb->db(), 7, photo);
        QVERIFY(isJpeg(storedBytes(7)));
        QCOMPARE(storedKind(7), QString("0"));

        const QImage shown = GoodsPhoto::read(tdb->db(), 7);
        QCOMPARE(shown.size(), QSize(320, 240));
        QVERIFY(looksLike(shown.pixel(20, 20), Qt::red));
        QVERIFY(looksLike(shown.pixel(300, 220), Qt::blue));
        QVERIFY(looksLike(shown.pixel(300, 20), Qt::white));
    }

    void photoBeforeConnecting()
    {
        TVideoCap cap;
        QString error;
        QVERIFY(GoodsPhoto::takePhoto(&cap, &error).isNull());
        QCOMPARE(error, QString("拍摄照片失败"));
        QVERIFY(!QFile::exists(tdb->filePath("Capture.jpg")));
    }

    // Capture.jpg cannot be written: the operator is told, nothing comes back.
    void photoFolderNotWritable()
    {
        QDir().mkpath(tdb->filePath("Capture.jpg"));  // a folder in the file's place
        TVideoCap cap;
        cap.setDriverIndex(0);
        cap.setDriverOpen(true);
        QString error;
        QVERIFY(GoodsPhoto::takePhoto(&cap, &error).isNull());
        QCOMPARE(error, QString("无法写入照片文件Capture.jpg"));
    }

    // Whatever the stored bytes and the flag, the picture shows; saved again it
    // is JPEG with the flag "0".
    void storedPictureIsDecodedByItsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::newRow("bitmap flagged 1") << encoded(testCard(), "BMP") << "1";
        QTest::newRow("bitmap flagged 0") << encoded(testCard(), "BMP") << "0";
        QTest::newRow("JPEG flagged 1") << encoded(testCard(), "JPG") << "1";
        QTest::newRow("PNG without a flag") << encoded(testCard(), "PNG") << "";
    }
    void storedPictureIsDecodedByItsBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        addGoods(3, bytes, kind);
        const QImage shown = GoodsPhoto::read(tdb->db(), 3);
        QCOMPARE(shown.size(), QSize(320, 240));
        QVERIFY(looksLike(shown.pixel(20, 20), Qt::red));
        GoodsPhoto::write(tdb->db(), 3, shown);
        QVERIFY(isJpeg(storedBytes(3)));
        QCOMPARE(storedKind(3), QString("0"));
        QVERIFY(looksLike(GoodsPhoto::read(tdb->db(), 3).pixel(300, 220), Qt::blue));
    }

    void nothingToShow_data()
    {
        QTest::addColumn<QVariant>("bytes");
        QTest::newRow("NULL") << QVariant(QVariant::ByteArray);
        QTest::newRow("not a picture") << QVariant(QByteArray("not a picture"));
    }
    void nothingToShow()
    {
        QFETCH(QVariant, bytes);
        addGoods(4, bytes, "0");
        QVERIFY(GoodsPhoto::read(tdb->db(), 4).isNull());
        QVERIFY(GoodsPhoto::read(tdb->db(), 99).isNull());
    }

    // A save without a picture keeps the stored one; "清空图片" on a goods
    // being modified empties it.
    void saveWithoutPictureAndClear()
    {
        const QByteArray jpeg = encoded(testCard(), "JPG");
        addGoods(5, jpeg, "0");
        GoodsPhoto::write(tdb->db(), 5, QImage());
        QCOMPARE(storedBytes(5), jpeg);
        GoodsPhoto::clear(tdb->db(), 5);
        QVERIFY(Sql::scalar("select jpg from t_goods_info where goodsid=5").isNull());
        QCOMPARE(storedKind(5), QString(""));
        QVERIFY(GoodsPhoto::read(tdb->db(), 5).isNull());
        // The values of a new goods' insert.
        QVERIFY(GoodsPhoto::jpgValue(QImage()).isNull());
        QCOMPARE(GoodsPhoto::jpgbsValue(QImage()), QString());
        QCOMPARE(GoodsPhoto::jpgbsValue(testCard()), QString("0"));
    }

    // "选择图片": a chosen file replaces the photo; a file that is no picture is refused.
    void pictureFromFile()
    {
        const QString path = tdb->filePath("照片.jpg");
        QVERIFY(testCard().save(path, "JPG"));
        QString error;
        const QImage picture = GoodsPhoto::loadPictureFile(path, &error);
        QCOMPARE(picture.size(), QSize(320, 240));
        QVERIFY(error.isEmpty());
        const QString bad = tdb->filePath("坏.jpg");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nothing");
        f.close();
        QVERIFY(GoodsPhoto::loadPictureFile(bad, &error).isNull());
        QCOMPARE(error, QString("无法读取图片文件坏.jpg"));
    }

    // A picture file above a sane size is refused before its pixels are
    // decoded: by the file's size, and by the size its header gives.
    void oversizedPictureFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QByteArray large = encoded(testCard(), "JPG");
        large.append(QByteArray(20 * 1024 * 1024 + 1 - large.size(), '\0'));
        QTest::newRow("file above 20 MB") << large << "图片文件图.jpg太大（21MB），请选择不超过20MB的图片";
        QTest::newRow("12000 x 12000") << jpegClaiming(12000, 12000)
                                       << "图片文件图.jpg太大（12000×12000像素），请选择长宽都不超过8192像素的图片";
        QTest::newRow("one side above 8192") << jpegClaiming(100, 8193)
                                             << "图片文件图.jpg太大（100×8193像素），请选择长宽都不超过8192像素的图片";
    }
    void oversizedPictureFilesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QVERIFY(!bytes.isEmpty());
        const QString path = tdb->filePath("图.jpg");
        QVERIFY(writeFile(path, bytes));
        QString said;
        QVERIFY(GoodsPhoto::loadPictureFile(path, &said).isNull());
        QCOMPARE(said, error);
    }

    // A photo is kept at most 1024 pixels on its longer side, its proportions
    // kept: chosen from a file, taken from the camera, saved, and shown from a
    // picture an older version stored as it came.
    void photosKeptAtTheShownSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("kept");
        QTest::newRow("wide JPEG") << QSize(3000, 1500) << QByteArray("JPG") << QSize(1024, 512);
        QTest::newRow("tall PNG") << QSize(1200, 2400) << QByteArray("PNG") << QSize(512, 1024);
        QTest::newRow("square BMP") << QSize(1025, 1025) << QByteArray("BMP") << QSize(1024, 1024);
        QTest::newRow("small stays") << QSize(1024, 700) << QByteArray("JPG") << QSize(1024, 700);
    }
    void photosKeptAtTheShownSize()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(QSize, kept);
        const QImage original = plain(size.width(), size.height());

        const QString path = tdb->filePath("照片." + QString::fromLatin1(format).toLower());
        QVERIFY(original.save(path, format.constData()));
        QString error;
        const QImage chosen = GoodsPhoto::loadPictureFile(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(chosen.size(), kept);
        QVERIFY(looksLike(chosen.pixel(2, 2), Qt::yellow));
        QVERIFY(looksLike(chosen.pixel(kept.width() - 3, kept.height() - 3), Qt::darkGreen));

        // The camera's frame.
        StillImageBackend camera({original});
        Capture::setBackend(&camera);
        TVideoCap cap;
        cap.setDriverIndex(0);
        cap.setDriverOpen(true);
        cap.setVideoPreview(true);
        const QImage photo = GoodsPhoto::takePhoto(&cap, &error);
        Capture::setBackend(backend.get());
        QVERIFY2(!photo.isNull(), qPrintable(error));
        QCOMPARE(photo.size(), kept);

        // The save stores that size, whatever size the picture given has.
        addGoods(8);
        GoodsPhoto::write(tdb->db(), 8, original);
        QCOMPARE(QImage::fromData(storedBytes(8)).size(), kept);

        // Stored as it came by an older version: shown at that size.
        addGoods(9, encoded(original, format.constData()), "0");
        QCOMPARE(GoodsPhoto::read(tdb->db(), 9).size(), kept);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::configure(app);
    TestGoodsPhoto t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_goodsphoto.moc"
