#pragma once
#include <QColor>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

// The counter's settings from their two stores.
//
// ShopSettings: the one row of t_jbsz, shop-wide. Read with read(db): a
// snapshot of the first row, NULL read as empty, 0 or off; no row gives
// hasRow false and every value empty, zero or off. Written column by column
// through saveColumns, which edits the first row or appends one to an empty
// table.
//
// CounterOptions: this workstation's keys in config.ini ([SALE], [YANSE],
// [ZTYANSE], [DATAQUIV], [PRINTS]). Without config.ini read() gives the
// built-in defaults with fileExists false; the readers that must do nothing
// then (speech, template slips) ask speechOn() / fileExists. Booleans are
// true when absent. Each key is written at once through a checked save that
// tells the operator when config.ini cannot be written.
struct ShopSettings
{
    bool hasRow = false;

    // Receipt printer and cash drawer.
    QString printerName;           // DAYINJI: CUPS queue that receives the drawer pulse
    bool parallelReceipt = false;  // BINGKOU
    QString parallelPort;          // BINGKOUJIEKOU, "LPT1".."LPT6"
    bool usbReceipt = false;       // USBKOU
    QString usbPort;               // USBKOUJIEKOU, "USB001".."USB006"
    bool drawerOnPrinter = false;  // QIANXIANGJIEKOUONE: pulse as a raw job to DAYINJI
    bool drawerOnPort = false;     // QIANXIANGJIEKOUTWO: pulse written to QIANXIANGJIEKOU
    QString drawerPort;            // QIANXIANGJIEKOU
    QString drawerPassword;        // QIANXIANGMIMA: the salted hash, empty when no password is set
    double drawerBalance = 0;      // QIANXIANGYUE
    int lastHandedOver = 0;        // JZBSEQID

    // Customer display, the dialog's copy of the voice, scanner mode.
    bool displayEnabled = false;   // QIYONGGUXIAN
    QString displayPort;           // GUXIANJIEKOU, "COM1".."COM6"
    QString displayRate;           // BOTELV, "2400" or "9600"
    bool maleVoice = false;        // YUNYINNAN
    bool femaleVoice = false;      // YUNYINNV
    QString voiceDecimals;         // YUNYINWEISHU
    bool scannerMode = false;      // TIAOMAQIANG

    // Member points.
    bool wholeSlipPoints = false;      // ZHENGDAN
    double yuanPerPoint = 0;           // ZHENGDANJIFEN
    double wholeSlipMultiplier = 0;    // ZHENGDANBEISHU
    bool perGoodsPoints = false;       // DANPIN
    double perGoodsMultiplier = 0;     // DANPINBEISHU

    // Text receipt.
    QString header1, header2;                     // TAITOUONE, TAITOUTWO
    QString footer1, footer2, footer3, footer4;   // YEWEIONE .. YEWEIFOUR
    QString feed;                                 // ZOUZHI, "1".."9"
    bool printNumber = false;                     // BSEQID
    bool showAllowance = false;                   // ZHERANG
    bool showSaving = false;                      // YOUHUI

    // Company data ("单位信息").
    QString companyName;     // DANWEIMINGCHEN
    QString address;         // ADDRESS
    QString personInCharge;  // FUZEREN
    QString telephone;       // DIANHUA
    QString fax;             // CHUANZHEN
    QString bank;            // KAIHUHANG
    QString bankAccount;     // KAIHUZHANGHAO
    QString accountName;     // KAIHUMINGCHENG

    // Store-wide discount.
    bool storeWideDiscount = false;  // QUANCHANGZHEKOU
    QString discountKind;            // ZHEKOULEIXING: "1" store-wide, "2" per goods class
    int discountPercent = 0;         // ZHEKOU
    QString discountClass;           // ZHEKOULEIBIE

    // The first row of t_jbsz. Throws SqlError.
    static ShopSettings read(const QSqlDatabase &db);

    // Every column this class knows, in table order.
    static QStringList columns();
    // The columns the settings dialog saves from each of its tabs.
    static QStringList cashierColumns();   // "收银设置"
    static QStringList receiptColumns();   // "POS小票内容设置"
    static QStringList companyColumns();   // "单位信息"
    static QStringList passwordColumns();  // "开钱箱密码"

    // Writes the named columns from this object in one transaction: the first
    // row is edited, or, when the table is empty, a row is appended with only
    // these columns set. Throws SqlError (an unknown column too).
    void saveColumns(const QSqlDatabase &db, const QStringList &columns) const;

    // The drawer password: the stored value becomes the hash of the trimmed
    // text (empty: no password). passwordMatches compares the trimmed typed
    // text with it; an empty entry matches only when no password is set, and
    // nothing matches without a settings row.
    void setDrawerPassword(const QString &typed);
    bool drawerPasswordSet() const { return !drawerPassword.isEmpty(); }
    bool passwordMatches(const QString &typed) const;
};

struct CounterOptions
{
    bool fileExists = false;

    // [SALE] of the cashier screen.
    bool printReceipt = true;        // PINTS "打印票据"
    bool speak = true;               // YUNYIN "语音报价"
    bool openDrawer = true;          // KAIQIANXIANG "开钱箱"
    bool posSlip = true;             // PINTSDY1 "POS小票"
    bool templateSlip = true;        // PINTSDY2 "针式票据"
    QString searchMode;              // CHAXUN, empty: the first item
    QString priceStrategy;           // JIAGECELUE
    bool tradeUp = true;             // QIYONGHUANGOU
    bool maleVoice = true;           // YUNYINNAN
    bool femaleVoice = true;         // YUNYINNV, wins when both are true
    QString voiceDecimals = QStringLiteral("1");  // YUNYINWEISHU, "1" when empty

    // [SALE] of the return screen.
    bool returnPrintReceipt = true;  // THPINTS
    bool returnSpeak = true;         // THYUNYIN
    bool returnOpenDrawer = true;    // THKAIQIANXIANG
    bool returnPosSlip = true;       // THPINTSTHDY1
    bool returnTemplateSlip = true;  // THPINTSTHDY2
    QString returnSearchMode;        // THCHAXUN
    QString returnPriceStrategy;     // THJIAGECELUE

    // [YANSE] and [ZTYANSE]: the cashier screen's background and text.
    QColor background = QColor(255, 255, 255);
    QColor text = QColor(0, 0, 0);

    // [DATAQUIV].
    QString title;                   // POSBIAOTI, the shop name as plain text
    QString shopName;                // DANWEIMINGCHENG, decoded (empty when it is not Base64)
    bool startupAlarms = true;       // KAIJITIXING

    // [PRINTS] PRINTS: template slips through the print dialog (true) or the preview.
    bool printTemplates = true;

    static CounterOptions read();

    // The spoken amounts need config.ini and YUNYIN.
    bool speechOn() const { return fileExists && speak; }
    // The voice the amounts are spoken in: female when YUNYINNV is on,
    // otherwise male (also when both are off).
    bool femaleSpeech() const { return femaleVoice; }

    // Writes the three bytes of a colour to [YANSE] (background) or
    // [ZTYANSE] (text); false after telling the operator when config.ini
    // cannot be written. Single keys are written with Config::remember.
    static bool rememberBackground(const QColor &colour, QWidget *parent = nullptr);
    static bool rememberText(const QColor &colour, QWidget *parent = nullptr);
};

// The shop's name in its three places: t_jbsz.DANWEIMINGCHEN, config.ini
// [DATAQUIV] POSBIAOTI (plain text, the main window's caption) and
// DANWEIMINGCHENG (Base64 of the GBK text, the counter's caption and
// receipts). Writes the two keys of config.ini; the column is written by the
// caller's save. False after telling the operator when config.ini cannot be
// written. The main window, when there is one, takes the new caption at once.
bool SetShopName(const QString &name, QWidget *parent = nullptr);
