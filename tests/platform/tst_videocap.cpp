/*
 * Tests TVideoCap and its VideoCapSettings against a StillImageBackend that serves two generated
 * pictures as capture drivers. A fresh backend and a temporary program folder are installed before
 * each test and removed after it. The checks cover setting limits and rounding, driver choice by
 * index and name, and the exceptions for a missing or failing driver. They also follow the path
 * from connecting through preview to a bitmap saved in the program folder. One test removes the
 * backend to reach the machine's cameras through Qt Multimedia, and it is skipped when a camera
 * exists.
 */
#include <QtTest>

#include <QCameraInfo>
#include <QImage>
#include <QPainter>

#include "app/appsetup.h"
#include "platform/capturedevice.h"
#include "platform/videocap.h"
#include "testenv.h"

// The capture control's settings and its work over a still-image source in
// place of a camera.
namespace {

// A test card: white, with the top-left quarter red and the bottom-right quarter blue, so the
// position and scaling of a drawn or saved picture can be read from single pixels.
QImage testCard(int w = 640, int h = 480)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, h / 2, w / 2, h / 2, Qt::blue);
    return image;
}

} // namespace

class TestVideoCap : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<StillImageBackend> backend;

private slots:
    void init()
    {
        folder.reset(new TestProgramFolder);
        // Two drivers: index 0 "Test card" at 640x480 and index 1 "Small card" at 320x240.
        backend.reset(new StillImageBackend({testCard(), testCard(320, 240)}, {"Test card", "Small card"}));
        Capture::setBackend(backend.get());
    }
    void cleanup()
    {
        // The backend is uninstalled before it is destroyed, so it is never left installed once
        // freed.
        Capture::setBackend(nullptr);
        backend.reset();
        folder.reset();
    }

    void initialValues()
    {
        TVideoCap cap;
        QCOMPARE(cap.DriverIndex(), -1);
        QCOMPARE(cap.DriverName(), QString());
        QVERIFY(!cap.DriverOpen());
        QVERIFY(!cap.VideoPreview());
        QVERIFY(!cap.VideoOverlay());
        QVERIFY(!cap.PreviewScaleToWindow());
        QVERIFY(!cap.PreviewScaleProportional());
        QCOMPARE(cap.PreviewRate(), 30);
        QCOMPARE(cap.settings().microSecPerFrame(), 66667u);
        QCOMPARE(cap.settings().frameRate(), 15);
        QCOMPARE(cap.settings().videoFileName(), QString("Video.avi"));
        QCOMPARE(cap.SingleImageFile(), QString("Capture.bmp"));
        QCOMPARE(cap.settings().capIndexSize(), 0u);
        QVERIFY(cap.settings().capToFile());
        QCOMPARE(cap.size(), QSize(100, 100));
    }

    // Each setter's limits and rounding (a half to the even neighbour).
    void settings_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("stored");
        // A rate of 0 is stored as 1, 100 is stored as 30, and 16 is kept.
        QTest::newRow("PreviewRate 0") << "PreviewRate" << 0LL << 1LL;
        QTest::newRow("PreviewRate 100") << "PreviewRate" << 100LL << 30LL;
        QTest::newRow("PreviewRate 16") << "PreviewRate" << 16LL << 16LL;
        // The interval is 1000 / rate ms: 62.5 goes to the even 62, 33.3 to 33, and a rate of 0,
        // stored as 1, gives 1000.
        QTest::newRow("interval of 16") << "interval" << 16LL << 62LL;    // 62.5 to even
        QTest::newRow("interval of 30") << "interval" << 30LL << 33LL;
        QTest::newRow("interval of 1") << "interval" << 1LL << 1000LL;
        QTest::newRow("interval of 0") << "interval" << 0LL << 1000LL;
        // 1000 microseconds is raised to 33333; 40000 is kept.
        QTest::newRow("MicroSecPerFrame 1000") << "MicroSecPerFrame" << 1000LL << 33333LL;
        QTest::newRow("MicroSecPerFrame 40000") << "MicroSecPerFrame" << 40000LL << 40000LL;
        QTest::newRow("FrameRate 15") << "FrameRate" << 15LL << 66667LL;
        // A frame rate stores 1000000 / rate, so 60 gives 16667, which is less than the
        // MicroSecPerFrame setter would accept; a rate of 0 leaves the earlier 66667.
        QTest::newRow("FrameRate 60") << "FrameRate" << 60LL << 16667LL;  // below the setter's bound
        QTest::newRow("FrameRate 0 keeps") << "FrameRate" << 0LL << 66667LL;
        // 10 is raised to 1800 and 400000 lowered to 324000, while 0 and 5000 are kept as given.
        QTest::newRow("CapIndexSize 10") << "CapIndexSize" << 10LL << 1800LL;
        QTest::newRow("CapIndexSize 400000") << "CapIndexSize" << 400000LL << 324000LL;
        QTest::newRow("CapIndexSize 0") << "CapIndexSize" << 0LL << 0LL;
        QTest::newRow("CapIndexSize 5000") << "CapIndexSize" << 5000LL << 5000LL;
    }
    void settings()
    {
        QFETCH(QString, property);
        QFETCH(qint64, value);
        QFETCH(qint64, stored);
        VideoCapSettings s;
        qint64 got = -1;
        if (property == "PreviewRate") {
            s.setPreviewRate(int(value));
            got = s.previewRate();
        } else if (property == "interval") {
            s.setPreviewRate(int(value));
            got = s.previewIntervalMs();
        } else if (property == "MicroSecPerFrame") {
            s.setMicroSecPerFrame(quint32(value));
            got = s.microSecPerFrame();
        } else if (property == "FrameRate") {
            s.setFrameRate(int(value));
            got = s.microSecPerFrame();
        } else if (property == "CapIndexSize") {
            s.setCapIndexSize(quint32(value));
            got = s.capIndexSize();
        }
        QCOMPARE(got, stored);
    }

    void frameRateReadsRounded()
    {
        VideoCapSettings s;
        s.setFrameRate(60);
        // Read back as 1000000 / microseconds rounded: 1000000 / 16667 = 59.998 reads as 60, and
        // 1000000 / 40000 as 25.
        QCOMPARE(s.frameRate(), 60);
        s.setMicroSecPerFrame(40000);
        QCOMPARE(s.frameRate(), 25);
    }

    void fileNamesAreCut()
    {
        VideoCapSettings s;
        s.setVideoFileName(QString(300, 'v'));
        s.setSingleImageFile(QString(300, 'b'));
        // Longer names are cut to 260 characters for the video file and 263 for the single image
        // file.
        QCOMPARE(s.videoFileName().size(), 260);
        QCOMPARE(s.singleImageFile().size(), 263);
    }

    void pictureSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("control");
        QTest::addColumn<bool>("scale");
        QTest::addColumn<bool>("proportional");
        QTest::addColumn<QSize>("shown");
        // Proportional scaling fits the 4:3 image: in 400x200 the height limits, 200 * 640 / 480 =
        // 266.7 giving 267; in 200x400 the width limits, giving 150 high.
        QTest::newRow("wide control") << QSize(640, 480) << QSize(400, 200) << true << true << QSize(267, 200);
        QTest::newRow("tall control") << QSize(640, 480) << QSize(200, 400) << true << true << QSize(200, 150);
        QTest::newRow("same aspect") << QSize(640, 480) << QSize(320, 240) << true << true << QSize(320, 240);
        QTest::newRow("not proportional") << QSize(640, 480) << QSize(400, 200) << true << false << QSize(400, 200);
        QTest::newRow("unscaled") << QSize(640, 480) << QSize(400, 200) << false << true << QSize(640, 480);
        QTest::newRow("unscaled, no image") << QSize() << QSize(400, 200) << false << false << QSize(0, 0);
        // An image with no height is not scaled in proportion but fills the control.
        QTest::newRow("image of no height fills") << QSize(640, 0) << QSize(400, 200) << true << true
                                                  << QSize(400, 200);
    }
    void pictureSize()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, control);
        QFETCH(bool, scale);
        QFETCH(bool, proportional);
        QFETCH(QSize, shown);
        QCOMPARE(VideoCapSettings::pictureSize(image, control, scale, proportional), shown);
    }

    void driverSelection()
    {
        TVideoCap cap;
        // An index with no driver behind it resets the choice to -1 and an empty name, as an
        // unknown name does below.
        cap.setDriverIndex(5);  // no such driver
        QCOMPARE(cap.DriverIndex(), -1);
        QCOMPARE(cap.DriverName(), QString());
        cap.setDriverIndex(1);
        QCOMPARE(cap.DriverName(), QString("Small card"));
        cap.setDriverName("Test card");
        QCOMPARE(cap.DriverIndex(), 0);
        cap.setDriverName("No such camera");
        QCOMPARE(cap.DriverIndex(), -1);
        QCOMPARE(cap.DriverName(), QString());

        // A different driver disconnects.
        cap.setDriverIndex(0);
        cap.setDriverOpen(true);
        QVERIFY(cap.DriverOpen());
        // Setting the same index keeps the connection; only a different driver disconnects.
        cap.setDriverIndex(0);  // unchanged: stays connected
        QVERIFY(cap.DriverOpen());
        cap.setDriverIndex(1);
        QVERIFY(!cap.DriverOpen());
    }

    void failuresThrow()
    {
        TVideoCap cap;
        int statusCalls = 0;
        cap.OnStatus = [&](TVideoCap *) { ++statusCalls; };
        QVERIFY_EXCEPTION_THROWN(cap.setDriverOpen(true), ENoDriverException);
        QCOMPARE(statusCalls, 1);
        try {
            cap.setVideoPreview(true);
            QFAIL("no exception");
        } catch (const VideoCapException &e) {
            QCOMPARE(QString(e.what()), QString("No capture driver selected"));
        }
        cap.setDriverIndex(0);
        // A still-image driver offers no overlay, so turning it on throws, while setting its
        // current off state does nothing.
        QVERIFY_EXCEPTION_THROWN(cap.setVideoOverlay(true), ENoOverlayException);
        cap.setVideoOverlay(false);  // unchanged: nothing

        // A driver that will not start.
        StillImageBackend broken({QImage()}, {"Broken"});
        Capture::setBackend(&broken);
        TVideoCap other;
        other.setDriverIndex(0);
        QVERIFY_EXCEPTION_THROWN(other.setDriverOpen(true), ENotConnectException);
        QVERIFY(!other.DriverOpen());
    }

    // The machine's cameras through Qt Multimedia: without any, "准备拍照"
    // (driver 0, connect, preview) ends in ENoDriverException.
    void noCameraOnTheMachine()
    {
        // With no backend the drivers are the machine's cameras, so with none of them index 0 is
        // refused and connecting throws.
        Capture::setBackend(nullptr);
        if (!QCameraInfo::availableCameras().isEmpty())
            QSKIP("this machine has a camera");
        TVideoCap cap;
        cap.setDriverIndex(0);
        QCOMPARE(cap.DriverIndex(), -1);
        QVERIFY_EXCEPTION_THROWN(cap.setDriverOpen(true), ENoDriverException);
        QVERIFY(!cap.ShowFormatDialog());
    }

    // Without a connection: no frame saved, no dialogs.
    void notConnected()
    {
        TVideoCap cap;
        QVERIFY(!cap.SaveFrameBmp());
        QVERIFY(!cap.ShowFormatDialog());
        QVERIFY(!cap.ShowSourceDialog());
        QVERIFY(!QFile::exists(folder->filePath("Capture.bmp")));
        // A still picture has no dialogs: connected for the time of the call only.
        cap.setDriverIndex(0);
        QVERIFY(!cap.ShowFormatDialog());
        QVERIFY(!cap.DriverOpen());
    }

    // "准备拍照": driver 0, connect, preview; the picture is drawn scaled in
    // proportion, and a frame is saved as a bitmap in the program folder.
    void previewAndSaveFrame()
    {
        TVideoCap cap;
        cap.resize(400, 200);
        cap.setPreviewScaleToWindow(true);
        cap.setPreviewScaleProportional(true);
        cap.setPreviewRate(16);
        int frames = 0;
        cap.OnFrameCallback = [&](TVideoCap *, const QImage &) { ++frames; };
        cap.setDriverIndex(0);
        cap.setDriverOpen(true);
        cap.setVideoPreview(true);
        QVERIFY(cap.VideoPreview());
        // Starting the preview delivers one frame at once through OnFrameCallback.
        QCOMPARE(frames, 1);
        QCOMPARE(cap.imageSize(), QSize(640, 480));
        // The picture is 267x200 at the top-left of the 400x200 control, and the preview rate of
        // 16 gives a 62 ms timer.
        QCOMPARE(cap.pictureRect(), QRect(0, 0, 267, 200));
        QCOMPARE(cap.previewTimerInterval(), 62);

        QImage shown(cap.size(), QImage::Format_RGB32);
        cap.render(&shown);
        QCOMPARE(QColor(shown.pixel(10, 10)), QColor(Qt::red));
        // (250, 190) is past the scaled picture's middle (133, 100), in the blue quarter; (300,
        // 100) lies right of its 267-pixel width, on the black background.
        QCOMPARE(QColor(shown.pixel(250, 190)), QColor(Qt::blue));
        QCOMPARE(QColor(shown.pixel(300, 100)), QColor(Qt::black));  // beside the picture

        QVERIFY(cap.SaveFrameBmp());
        QImage saved(folder->filePath("Capture.bmp"), "BMP");
        // The saved frame is the full 640x480 image, not the scaled view, written as Capture.bmp,
        // the default single image file.
        QCOMPARE(saved.size(), QSize(640, 480));
        QCOMPARE(QColor(saved.pixel(5, 5)), QColor(Qt::red));

        cap.setVideoPreview(false);
        QVERIFY(!cap.VideoPreview());
        // Stopping the preview leaves the driver connected; only closing the driver makes saving a
        // frame fail.
        QVERIFY(cap.DriverOpen());
        cap.setDriverOpen(false);
        QVERIFY(!cap.SaveFrameBmp());
    }
};

int main(int argc, char **argv)
{
    // A main of its own so AppSetup::configure sets up the QApplication before the tests run.
    QApplication app(argc, argv);
    AppSetup::configure(app);
    TestVideoCap t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_videocap.moc"
