#pragma once
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <stdexcept>

class CaptureDevice;
class QTimer;

// The settings of the capture control with their limits, and the size of the
// picture in the control; no device, no widget.
class VideoCapSettings
{
public:
    static constexpr int MaxVideoFileName = 260;
    static constexpr int MaxSingleImageFile = 263;

    // Frames per second of the preview, 1 to 30 (0 becomes 1, above 30 is 30).
    int previewRate() const { return m_previewRate; }
    void setPreviewRate(int rate);
    // The preview's interval: round(1000 / rate) ms, a half to the even neighbour.
    int previewIntervalMs() const;

    // Kept at 33333 or above; stored only.
    quint32 microSecPerFrame() const { return m_microSecPerFrame; }
    void setMicroSecPerFrame(quint32 value);
    // round(1000000 / MicroSecPerFrame), 0 when that is 0. Setting a rate
    // other than 0 sets MicroSecPerFrame to round(1000000 / rate) without its
    // lower bound; 0 changes nothing.
    int frameRate() const;
    void setFrameRate(int rate);

    // 0, or kept between 1800 and 324000; stored only.
    quint32 capIndexSize() const { return m_capIndexSize; }
    void setCapIndexSize(quint32 value);

    QString videoFileName() const { return m_videoFileName; }
    void setVideoFileName(const QString &name);    // cut to 260 characters
    QString singleImageFile() const { return m_singleImageFile; }
    void setSingleImageFile(const QString &name);  // cut to 263 characters

    int capTimeLimit() const { return m_capTimeLimit; }
    void setCapTimeLimit(int seconds) { m_capTimeLimit = qBound(0, seconds, 65535); }
    bool capToFile() const { return m_capToFile; }
    void setCapToFile(bool on) { m_capToFile = on; }
    int bufferFileSize() const { return m_bufferFileSize; }
    void setBufferFileSize(int megabytes) { m_bufferFileSize = qBound(0, megabytes, 65535); }

    bool previewScaleToWindow() const { return m_scaleToWindow; }
    void setPreviewScaleToWindow(bool on) { m_scaleToWindow = on; }
    bool previewScaleProportional() const { return m_scaleProportional; }
    void setPreviewScaleProportional(bool on) { m_scaleProportional = on; }

    // Where the picture goes in the control: unscaled, the image's own size;
    // scaled in proportion, the largest size of the image's aspect that fits
    // (rounded, a half to the even neighbour); scaled otherwise, the control.
    // An image of unknown size (0 high or wide) fills the control when scaled.
    static QSize pictureSize(const QSize &image, const QSize &control, bool scale, bool proportional);
    QSize pictureSize(const QSize &image, const QSize &control) const
    {
        return pictureSize(image, control, m_scaleToWindow, m_scaleProportional);
    }

    // round() of the control: to the nearest whole number, a half to the even neighbour.
    static qint64 roundHalfEven(double value);

private:
    int m_previewRate = 30;
    quint32 m_microSecPerFrame = 66667;
    quint32 m_capIndexSize = 0;
    QString m_videoFileName = QStringLiteral("Video.avi");
    QString m_singleImageFile = QStringLiteral("Capture.bmp");
    int m_capTimeLimit = 0;
    bool m_capToFile = true;
    int m_bufferFileSize = 0;
    bool m_scaleToWindow = false;
    bool m_scaleProportional = false;
};

// The capture control's failures; their texts are the control's own (English).
class VideoCapException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
class ENoDriverException : public VideoCapException
{
public:
    ENoDriverException() : VideoCapException("No capture driver selected") {}
};
class ENoCapWindowException : public VideoCapException
{
public:
    ENoCapWindowException() : VideoCapException("Can not create capture window") {}
};
class ENotConnectException : public VideoCapException
{
public:
    ENotConnectException() : VideoCapException("Can not connect capture driver with capture window") {}
};
class ENoOverlayException : public VideoCapException
{
public:
    ENoOverlayException() : VideoCapException("Driver has no overlay mode") {}
};

// The video capture control of the goods and member editors: shows the live
// picture of a capture driver (a camera; see Capture::setBackend) scaled into
// its area and saves the current frame as a bitmap file. Drivers are numbered
// 0 to 9; -1 is none. Setting a property to its current value does nothing.
// Connecting failures throw the exceptions above, which the program's error
// box shows.
class TVideoCap : public QWidget
{
    Q_OBJECT
public:
    explicit TVideoCap(QWidget *parent = nullptr);
    ~TVideoCap() override;

    // --- driver ------------------------------------------------------------------
    int DriverIndex() const { return m_driverIndex; }
    // Disconnects first; an index without a driver becomes -1 with an empty name.
    void setDriverIndex(int index);
    QString DriverName() const { return m_driverName; }
    // Selects the first of the drivers 0 to 9 with that description; none: -1.
    void setDriverName(const QString &name);

    // A device is connected.
    bool DriverOpen() const { return m_device != nullptr; }
    void setDriverOpen(bool open);

    // --- preview -----------------------------------------------------------------
    bool VideoPreview() const;
    void setVideoPreview(bool on);
    // No device here has an overlay: reads false, setting true throws
    // ENoOverlayException.
    bool VideoOverlay() const { return false; }
    void setVideoOverlay(bool on);
    bool PreviewScaleToWindow() const { return m_settings.previewScaleToWindow(); }
    void setPreviewScaleToWindow(bool on);
    bool PreviewScaleProportional() const { return m_settings.previewScaleProportional(); }
    void setPreviewScaleProportional(bool on);
    int PreviewRate() const { return m_settings.previewRate(); }
    void setPreviewRate(int rate);

    // --- stored settings -----------------------------------------------------------
    VideoCapSettings &settings() { return m_settings; }
    const VideoCapSettings &settings() const { return m_settings; }
    QString SingleImageFile() const { return m_settings.singleImageFile(); }
    void setSingleImageFile(const QString &name) { m_settings.setSingleImageFile(name); }

    // --- operations ----------------------------------------------------------------
    // The driver's format and source dialogs: false without a driver; connect
    // for the time of the dialog when not connected; true when confirmed.
    bool ShowFormatDialog();
    bool ShowSourceDialog();
    // Saves the current frame as a bitmap into SingleImageFile (a relative
    // name in the program folder, where the photo buttons read it). False when
    // not connected, without a frame or when the file cannot be written.
    bool SaveFrameBmp();
    // The file SaveFrameBmp writes.
    QString singleImagePath() const;

    // The latest frame (null when not connected or none yet) and its size.
    QImage currentFrame() const;
    QSize imageSize() const { return m_imageSize; }
    // Where the picture is drawn, from the settings and the control's size.
    QRect pictureRect() const;
    // The preview's repaint interval in ms while connected, 0 otherwise.
    int previewTimerInterval() const;

    // --- events ----------------------------------------------------------------------
    std::function<void(TVideoCap *)> OnStatus;
    std::function<void(TVideoCap *, int, const QString &)> OnStatusCallback;
    std::function<void(TVideoCap *, const QImage &)> OnFrameCallback;
    std::function<void(TVideoCap *, int, const QString &)> OnError;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void createCapWindow();
    void destroyCapWindow();
    bool updateCapStatus(bool notify);
    bool runDialog(bool format);

    VideoCapSettings m_settings;
    int m_driverIndex = -1;
    QString m_driverName;
    CaptureDevice *m_device = nullptr;
    bool m_previewing = false;
    QSize m_imageSize;
    QImage m_frame;
    QTimer *m_previewTimer;
};
