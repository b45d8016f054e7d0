/*
 * Implements the capture interfaces: a camera device on Qt Multimedia, a backend listing the
 * machine's cameras, a process-wide switch to another backend, and a still-image device and
 * backend. Camera frames go from QCamera to FrameSurface::present, which converts each to an RGB32
 * image and hands it to the sink lambda of CameraDevice; that lambda keeps it as the latest frame
 * and emits frameAvailable. Capture::backend returns the installed backend when one is set,
 * otherwise a static CameraBackend.
 */
#include "platform/capturedevice.h"

#include <QAbstractVideoSurface>
#include <QCamera>
#include <QCameraImageProcessing>
#include <QCameraInfo>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

#include <memory>

CaptureDevice::~CaptureDevice() = default;

// The base offers no dialog and reports no change; devices that have one override this together
// with hasFormatDialog.
bool CaptureDevice::formatDialog(QWidget *)
{
    return false;
}

bool CaptureDevice::sourceDialog(QWidget *)
{
    return false;
}

CaptureBackend::~CaptureBackend() = default;

namespace {

// Receives the camera's frames as images.
class FrameSurface : public QAbstractVideoSurface
{
public:
    explicit FrameSurface(std::function<void(const QImage &)> sink, QObject *parent = nullptr)
        : QAbstractVideoSurface(parent), m_sink(std::move(sink))
    {
    }

    // Only frames in plain memory are taken; for any other handle type the empty list accepts no
    // format at all.
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_RGB24,
                QVideoFrame::Format_YUYV,  QVideoFrame::Format_UYVY,   QVideoFrame::Format_YUV420P,
                QVideoFrame::Format_NV12,  QVideoFrame::Format_Jpeg};
    }

    // A frame QImage cannot convert is refused with false and never reaches the sink; every frame
    // that does is passed on as RGB32, so receivers deal with one format only.
    bool present(const QVideoFrame &frame) override
    {
        const QImage image = frame.image();  // converts YUV and JPEG frames too
        if (image.isNull())
            return false;
        m_sink(image.convertToFormat(QImage::Format_RGB32));
        return true;
    }

private:
    std::function<void(const QImage &)> m_sink;
};

// A camera of the machine through Qt Multimedia.
class CameraDevice : public CaptureDevice
{
public:
    // The surface is a child of this device and serves as the camera's viewfinder; its sink stores
    // the frame before emitting, so currentFrame already returns it inside any slot connected to
    // frameAvailable.
    explicit CameraDevice(const QCameraInfo &info)
        : m_camera(new QCamera(info, this)),
          m_surface(new FrameSurface([this](const QImage &frame) {
                        m_frame = frame;
                        emit frameAvailable(frame);
                    },
                                     this))
    {
        m_camera->setViewfinder(m_surface);
        // Camera error codes and statuses are passed on as plain ints; status changes carry no
        // text.
        connect(m_camera, QOverload<QCamera::Error>::of(&QCamera::error), this, [this](QCamera::Error code) {
            emit errorMessage(int(code), m_camera->errorString());
        });
        connect(m_camera, &QCamera::statusChanged, this,
                [this](QCamera::Status status) { emit statusMessage(int(status), QString()); });
    }

    // An error already set once start returns counts as failure, and m_active then stays false.
    bool start() override
    {
        m_camera->start();
        if (m_camera->error() != QCamera::NoError)
            return false;
        m_active = true;
        return true;
    }
    void stop() override
    {
        m_camera->stop();
        m_active = false;
        // Dropping the frame makes currentFrame null again after stop, as it is before the first
        // frame.
        m_frame = QImage();
    }
    bool isActive() const override { return m_active; }
    QImage currentFrame() const override { return m_frame; }
    QString errorText() const override { return m_camera->errorString(); }

    bool hasFormatDialog() const override { return true; }
    bool hasSourceDialog() const override { return true; }

    // The picture size of the camera.
    bool formatDialog(QWidget *parent) override
    {
        const QList<QSize> sizes = m_camera->supportedViewfinderResolutions();
        QDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("视频格式"));
        auto *form = new QFormLayout(&dialog);
        auto *resolution = new QComboBox(&dialog);
        resolution->setObjectName(QStringLiteral("resolution"));
        for (const QSize &s : sizes)
            resolution->addItem(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()), s);
        const QSize current = m_camera->viewfinderSettings().resolution();
        // indexOf gives -1 when the current resolution is not among the listed ones, and qMax
        // turns that into the first entry.
        resolution->setCurrentIndex(qMax(0, sizes.indexOf(current)));
        form->addRow(QStringLiteral("分辨率"), resolution);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        form->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // With no listed sizes the combo box is empty, so even a confirmed dialog changes nothing
        // and returns false.
        if (dialog.exec() != QDialog::Accepted || sizes.isEmpty())
            return false;
        QCameraViewfinderSettings settings = m_camera->viewfinderSettings();
        settings.setResolution(resolution->currentData().toSize());
        m_camera->setViewfinderSettings(settings);
        return true;
    }

    // Brightness and contrast of the picture.
    bool sourceDialog(QWidget *parent) override
    {
        QCameraImageProcessing *processing = m_camera->imageProcessing();
        if (!processing || !processing->isAvailable())
            return false;
        QDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("视频调整"));
        auto *form = new QFormLayout(&dialog);
        // Each slider shows a processing value scaled by 100 on a -100..100 scale: a brightness of
        // 0.25 shows as 25.
        auto slider = [&](const QString &caption, qreal value) {
            auto *s = new QSlider(Qt::Horizontal, &dialog);
            s->setRange(-100, 100);
            s->setValue(int(value * 100));
            form->addRow(caption, s);
            return s;
        };
        QSlider *brightness = slider(QStringLiteral("亮度"), processing->brightness());
        QSlider *contrast = slider(QStringLiteral("对比度"), processing->contrast());
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        form->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The slider values are scaled back, so 25 becomes 0.25; the result is kept only to
        // hundredths.
        processing->setBrightness(brightness->value() / 100.0);
        processing->setContrast(contrast->value() / 100.0);
        return true;
    }

private:
    // Both are children of this device and are destroyed with it.
    QCamera *m_camera;
    FrameSurface *m_surface;
    QImage m_frame;
    bool m_active = false;
};

class CameraBackend : public CaptureBackend
{
public:
    // Each call asks for the camera list anew, so an index means a position in the list as it is
    // at that moment.
    QString description(int index) const override
    {
        const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
        return index >= 0 && index < cameras.size() ? cameras.at(index).description() : QString();
    }
    CaptureDevice *create(int index) const override
    {
        const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
        if (index < 0 || index >= cameras.size())
            return nullptr;
        return new CameraDevice(cameras.at(index));
    }
};

// Not owned; set through Capture::setBackend, and null means the cameras of the machine.
const CaptureBackend *installedBackend = nullptr;

} // namespace

namespace Capture {

void setBackend(const CaptureBackend *backend)
{
    installedBackend = backend;
}

const CaptureBackend *backend()
{
    // A function-local static, built on the first call even when another backend is installed.
    static const CameraBackend cameras;
    return installedBackend ? installedBackend : &cameras;
}

} // namespace Capture

StillImageDevice::StillImageDevice(const QImage &image, QObject *parent) : CaptureDevice(parent), m_image(image) {}

// A null image cannot start; otherwise the one frame is emitted once here, and currentFrame keeps
// serving it while the device is active.
bool StillImageDevice::start()
{
    if (m_image.isNull())
        return false;
    m_active = true;
    emit frameAvailable(m_image);
    return true;
}

void StillImageDevice::stop()
{
    m_active = false;
}

QString StillImageDevice::errorText() const
{
    return m_image.isNull() ? QStringLiteral("没有图像") : QString();
}

StillImageBackend::StillImageBackend(const QList<QImage> &images, const QStringList &descriptions)
    : m_images(images), m_descriptions(descriptions)
{
}

QString StillImageBackend::description(int index) const
{
    if (index < 0 || index >= m_images.size())
        return QString();
    // Images beyond the given descriptions get a numbered name: index 2 with one description gives
    // "Still image 2".
    return index < m_descriptions.size() ? m_descriptions.at(index) : QStringLiteral("Still image %1").arg(index);
}

CaptureDevice *StillImageBackend::create(int index) const
{
    if (index < 0 || index >= m_images.size())
        return nullptr;
    // The device is made without a parent, so the caller owns it.
    return new StillImageDevice(m_images.at(index));
}
