/*
 * Holds video-capture and preview settings, each clamped as it is set (VideoCapSettings), and a
 * widget (TVideoCap) that opens a CaptureDevice from Capture::backend() by driver index. The
 * widget keeps the latest frame from frameAvailable, and while previewing a timer repaints it
 * scaled into the widget. Device status and error messages go to the On… callbacks. A non-null
 * m_device means the driver is open, and preview, dialogs and saving depend on it. Opening
 * failures notify OnStatus and then throw.
 */
#include "platform/videocap.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "platform/capturedevice.h"
#include "platform/programfolder.h"

// ---------------------------------------------------------------------------
// VideoCapSettings

qint64 VideoCapSettings::roundHalfEven(double value)
{
    // std::nearbyint rounds in the current mode, which is to nearest, ties to even.
    return qint64(std::nearbyint(value));
}

void VideoCapSettings::setPreviewRate(int rate)
{
    // Clamping to 1..30 frames per second keeps the interval between 33 and 1000 ms.
    m_previewRate = qBound(1, rate, 30);
}

int VideoCapSettings::previewIntervalMs() const
{
    // Example: 30 gives 33.33, so 33 ms. 16 gives 62.5, which ties to even, so 62 ms.
    return int(roundHalfEven(1000.0 / m_previewRate));
}

void VideoCapSettings::setMicroSecPerFrame(quint32 value)
{
    // At least 33333 µs per frame, so at most about 30 frames per second.
    m_microSecPerFrame = qMax<quint32>(33333, value);
}

int VideoCapSettings::frameRate() const
{
    if (m_microSecPerFrame == 0)
        return 0;
    // Example: 33333 µs gives 30.0003, so 30; 40000 µs gives 25.
    return int(roundHalfEven(1000000.0 / m_microSecPerFrame));
}

void VideoCapSettings::setFrameRate(int rate)
{
    if (rate <= 0)
        return;
    // Example: 25 frames per second gives 40000 µs. A zero or negative rate is ignored.
    m_microSecPerFrame = quint32(roundHalfEven(1000000.0 / rate));
}

void VideoCapSettings::setCapIndexSize(quint32 value)
{
    // Zero stays zero; any other value is clamped to 1800..324000.
    m_capIndexSize = value == 0 ? 0 : qBound<quint32>(1800, value, 324000);
}

void VideoCapSettings::setVideoFileName(const QString &name)
{
    m_videoFileName = name.left(MaxVideoFileName);
}

void VideoCapSettings::setSingleImageFile(const QString &name)
{
    m_singleImageFile = name.left(MaxSingleImageFile);
}

// Without scaling the image keeps its own size, or (0,0) if invalid. Scaled but not proportional,
// or with an empty side, it fills the control. Otherwise it fits inside: image 640x480 (r 1.33) in
// 400x200 (c 2) gives 267x200, and in 400x400 gives 400x300.
QSize VideoCapSettings::pictureSize(const QSize &image, const QSize &control, bool scale, bool proportional)
{
    if (!scale)
        return image.isValid() ? image : QSize(0, 0);
    if (!proportional || image.width() <= 0 || image.height() <= 0 || control.height() <= 0)
        return control;
    const double r = double(image.width()) / image.height();
    const double c = double(control.width()) / control.height();
    if (c > r)
        return QSize(int(roundHalfEven(control.height() * r)), control.height());
    return QSize(control.width(), int(roundHalfEven(control.width() / r)));
}

// ---------------------------------------------------------------------------
// TVideoCap

TVideoCap::TVideoCap(QWidget *parent) : QWidget(parent), m_previewTimer(new QTimer(this))
{
    resize(100, 100);
    // paintEvent fills the background black itself.
    setAutoFillBackground(false);
    // The timer only repaints; frames arrive through the device's signal.
    connect(m_previewTimer, &QTimer::timeout, this, [this] { update(); });
}

TVideoCap::~TVideoCap()
{
    destroyCapWindow();
}

void TVideoCap::setDriverIndex(int index)
{
    if (index == m_driverIndex)
        return;
    destroyCapWindow();
    // An index whose description is empty counts as no driver.
    const QString description = index >= 0 ? Capture::backend()->description(index) : QString();
    if (description.isEmpty()) {
        m_driverIndex = -1;
        m_driverName.clear();
    } else {
        m_driverIndex = index;
        m_driverName = description;
    }
}

void TVideoCap::setDriverName(const QString &name)
{
    if (name == m_driverName)
        return;
    // Only indexes 0 to 9 are searched, and the first match wins.
    for (int i = 0; i <= 9; ++i) {
        if (Capture::backend()->description(i) == name) {
            setDriverIndex(i);
            return;
        }
    }
    setDriverIndex(-1);
    m_driverName.clear();
}

void TVideoCap::setDriverOpen(bool open)
{
    if (open)
        createCapWindow();
    else
        destroyCapWindow();
}

void TVideoCap::createCapWindow()
{
    if (m_device)
        return;
    // OnStatus is told before each throw, so it sees the failed attempt.
    if (m_driverIndex < 0) {
        updateCapStatus(true);
        throw ENoDriverException();
    }
    CaptureDevice *device = Capture::backend()->create(m_driverIndex);
    if (!device) {
        updateCapStatus(true);
        throw ENoCapWindowException();
    }
    device->setParent(this);
    connect(device, &CaptureDevice::frameAvailable, this, [this](const QImage &frame) {
        m_frame = frame;
        // A repaint is needed here only when the size changes; while previewing, the timer
        // repaints.
        if (frame.size() != m_imageSize) {
            m_imageSize = frame.size();
            update();
        }
        if (OnFrameCallback)
            OnFrameCallback(this, frame);
    });
    connect(device, &CaptureDevice::statusMessage, this, [this](int code, const QString &text) {
        if (OnStatusCallback)
            OnStatusCallback(this, code, text);
    });
    connect(device, &CaptureDevice::errorMessage, this, [this](int code, const QString &text) {
        if (OnError)
            OnError(this, code, text);
    });
    // Set before start so the failure path can stop and delete the device.
    m_device = device;
    if (!device->start()) {
        destroyCapWindow();
        updateCapStatus(true);
        throw ENotConnectException();
    }
    // The interval is set but the timer is not started; setVideoPreview starts it.
    m_previewTimer->setInterval(m_settings.previewIntervalMs());
    updateCapStatus(true);
    update();
}

void TVideoCap::destroyCapWindow()
{
    if (!m_device)
        return;
    CaptureDevice *device = m_device;
    // m_device is already null while the device stops and is deleted.
    m_device = nullptr;
    device->stop();
    delete device;
    m_previewing = false;
    m_previewTimer->stop();
    m_frame = QImage();
    update();
}

bool TVideoCap::updateCapStatus(bool notify)
{
    bool read = false;
    if (m_device) {
        // The image size is refreshed from the device; the result is true whenever a device is
        // open, even without a frame.
        const QImage frame = m_device->currentFrame();
        if (!frame.isNull())
            m_imageSize = frame.size();
        read = true;
    }
    if (notify && OnStatus)
        OnStatus(this);
    return read;
}

bool TVideoCap::VideoPreview() const
{
    return m_device && m_previewing;
}

void TVideoCap::setVideoPreview(bool on)
{
    if (on == VideoPreview())
        return;
    if (on)
        createCapWindow();
    // If createCapWindow throws, preview stays off.
    m_previewing = on && m_device;
    if (m_previewing)
        m_previewTimer->start(m_settings.previewIntervalMs());
    else
        m_previewTimer->stop();
    updateCapStatus(true);
    update();
}

void TVideoCap::setVideoOverlay(bool on)
{
    if (on == VideoOverlay())
        return;
    // Asking for the current overlay state does nothing; any change throws.
    throw ENoOverlayException();
}

void TVideoCap::setPreviewScaleToWindow(bool on)
{
    if (on == m_settings.previewScaleToWindow())
        return;
    m_settings.setPreviewScaleToWindow(on);
    update();
}

void TVideoCap::setPreviewScaleProportional(bool on)
{
    if (on == m_settings.previewScaleProportional())
        return;
    m_settings.setPreviewScaleProportional(on);
    update();
}

void TVideoCap::setPreviewRate(int rate)
{
    if (rate == m_settings.previewRate())
        return;
    m_settings.setPreviewRate(rate);
    // When closed, createCapWindow sets the interval on opening.
    if (m_device)
        m_previewTimer->setInterval(m_settings.previewIntervalMs());
}

int TVideoCap::previewTimerInterval() const
{
    return m_device ? m_previewTimer->interval() : 0;
}

bool TVideoCap::runDialog(bool format)
{
    if (m_driverIndex < 0)
        return false;
    // A device opened only for the dialog is closed afterwards; one already open stays open.
    const bool openedHere = !m_device;
    createCapWindow();
    CaptureDevice *device = m_device;
    const bool confirmed = format ? device->formatDialog(this) : device->sourceDialog(this);
    if (confirmed)
        updateCapStatus(true);
    if (openedHere)
        destroyCapWindow();
    if (confirmed)
        update();
    return confirmed;
}

bool TVideoCap::ShowFormatDialog()
{
    return runDialog(true);
}

bool TVideoCap::ShowSourceDialog()
{
    return runDialog(false);
}

QString TVideoCap::singleImagePath() const
{
    const QString name = m_settings.singleImageFile();
    // Relative names resolve against the program folder.
    return QDir::isAbsolutePath(name) ? name : ProgramFolder::filePath(name);
}

bool TVideoCap::SaveFrameBmp()
{
    if (!m_device)
        return false;
    const QImage frame = currentFrame();
    if (frame.isNull())
        return false;
    // Always written as BMP, whatever the name's extension.
    return frame.save(singleImagePath(), "BMP");
}

QImage TVideoCap::currentFrame() const
{
    if (!m_device)
        return QImage();
    const QImage frame = m_device->currentFrame();
    // Falls back to the last frame the signal delivered.
    return frame.isNull() ? m_frame : frame;
}

QRect TVideoCap::pictureRect() const
{
    // The picture sits in the top-left corner, not centred.
    return QRect(QPoint(0, 0), m_settings.pictureSize(m_imageSize, size()));
}

void TVideoCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!VideoPreview())
        return;
    const QImage frame = currentFrame();
    if (!frame.isNull())
        painter.drawImage(pictureRect(), frame);
}

void TVideoCap::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
}

void TVideoCap::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
