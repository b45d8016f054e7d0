#pragma once
#include <QObject>
#include <QStringList>

// Records the text of the wait window each time it is shown.
class WaitRecorder : public QObject
{
public:
    WaitRecorder();
    ~WaitRecorder() override;
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
