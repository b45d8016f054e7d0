#pragma once
#include "app/f_base_1.h"
#include "app/makerservices.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "关于系统": product name, version, field of use and the maker's contacts
// (from config.ini [MAKER]), with the maker services: the version check, the
// update log and the feedback questionnaire.
class Tt_gyxt : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_gyxt(QWidget *parent = nullptr);

    // "关于《Merovan进销存财务一体化管理系统》Ver" + the digits of vernum joined by ".".
    static QString captionFor(const QString &vernum);
    static QString fieldOfUse();

    void FormShow();
    void RzBitBtn1Click();       // 确定
    void OpenMakerSite();        // the two link labels
    void btnCheckVersionClick(); // 版本检测
    void btnUpdateLogClick();    // 更新日志
    void btnFeedbackClick();     // 信息反馈

    QLabel *cxlbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *cxlbl3 = nullptr;
    QLabel *cxlbl4 = nullptr;
    QLabel *cxlbl5 = nullptr;
    QLabel *cxlbl6 = nullptr;
    QLabel *lbl3 = nullptr;
    QPushButton *RzBitBtn1 = nullptr;
    QPushButton *btnCheckVersion = nullptr;
    QPushButton *btnUpdateLog = nullptr;
    QPushButton *btnFeedback = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MakerSettings m_maker;
};

// The update log of the maker's site in a read-only memo; "下载更新日志"
// fetches it (nothing happens without a network).
class UpdateLogDialog : public Tt_base_1
{
    Q_OBJECT
public:
    explicit UpdateLogDialog(QWidget *parent = nullptr);
    void ShowUpdateLog();

    QPlainTextEdit *mmo1 = nullptr;
    QPushButton *btn1 = nullptr;
};

// The feedback questionnaire, sent to the maker as a mail.
class FeedbackDialog : public Tt_base_1
{
    Q_OBJECT
public:
    explicit FeedbackDialog(QWidget *parent = nullptr);

    MakerServices::Feedback feedback() const;
    void SendFeedbackMail();  // "发送邮件给软件供应商"

    QRadioButton *rb[4] = {};  // 朋友介绍, 网络搜索, 广告宣传, 其它途径
    QButtonGroup *sources = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLineEdit *edtCompany = nullptr;
    QLineEdit *edtContact = nullptr;
    QLineEdit *edtPhone = nullptr;
    QPlainTextEdit *mmoSuggestions = nullptr;
    QPushButton *btnSend = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearAnswers();
};
