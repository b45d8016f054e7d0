#pragma once
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// What the capture control needs of a video source: start and stop it, the
// latest frame, and the two settings dialogs. Frames come in on the GUI
// thread through frameAvailable.
class CaptureDevice : public QObject
{
    Q_OBJECT
public:
    explicit CaptureDevice(QObject *parent = nullptr) : QObject(parent) {}
    ~CaptureDevice() override;

    // Starts delivering frames; false (with errorText) when the device cannot.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The latest frame; null before the first one.
    virtual QImage currentFrame() const = 0;
    virtual QString errorText() const { return QString(); }

    // The settings dialogs; true when the operator confirmed a change.
    virtual bool hasFormatDialog() const { return false; }
    virtual bool hasSourceDialog() const { return false; }
    virtual bool formatDialog(QWidget *parent);
    virtual bool sourceDialog(QWidget *parent);

signals:
    void frameAvailable(const QImage &frame);
    void statusMessage(int code, const QString &text);
    void errorMessage(int code, const QString &text);
};

// The capture drivers of the machine, numbered from 0: their descriptions and
// a device for one of them. The program uses the cameras Qt Multimedia finds;
// tests install a backend of their own.
class CaptureBackend
{
public:
    virtual ~CaptureBackend();
    // The description of driver index, empty when there is none.
    virtual QString description(int index) const = 0;
    // A new device for driver index (owned by the caller); null when there is none.
    virtual CaptureDevice *create(int index) const = 0;
};

namespace Capture {
// The backend in use (not owned); nullptr restores the cameras of the machine.
void setBackend(const CaptureBackend *backend);
const CaptureBackend *backend();
}

// A still picture served as a video source: every frame is the same image.
// For tests, and for machines where a picture file stands in for a camera.
class StillImageDevice : public CaptureDevice
{
    Q_OBJECT
public:
    explicit StillImageDevice(const QImage &image, QObject *parent = nullptr);
    bool start() override;
    void stop() override;
    bool isActive() const override { return m_active; }
    QImage currentFrame() const override { return m_active ? m_image : QImage(); }
    QString errorText() const override;

private:
    QImage m_image;
    bool m_active = false;
};

// Drivers that are still pictures, one per image, in order.
class StillImageBackend : public CaptureBackend
{
public:
    explicit StillImageBackend(const QList<QImage> &images, const QStringList &descriptions = {});
    QString description(int index) const override;
    CaptureDevice *create(int index) const override;

private:
    QList<QImage> m_images;
    QStringList m_descriptions;
};
