#pragma once
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>

#include "app/f_base_1.h"
#include "masterdata/goodsrecord.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TVideoCap;

// The goods record editor. The caller mode goodswhmode (set by the opener
// just before creating the form) chooses what it does:
//   1 new goods, 2 modify the goods on which the shared query goodsinfo
//   stands, 3 a new goods copied from that one (all three from the goods
//   list); 4 and 5 a new goods or stock entered with an opening quantity (the
//   stock form, the menu item "新增入库"); 6 edit the current row of the
//   spreadsheet import (goodsdr).
// The save of modes 1 to 3 is GoodsRecord's, that of modes 4 to 6
// OpeningStock's; the form reads its boxes, asks its questions and shows the
// outcome. Photos go through GoodsPhoto.
class Tt_goods_wh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_goods_wh(QWidget *parent = nullptr);
    ~Tt_goods_wh() override;

    // How each mode shows the form.
    struct ModeLayout
    {
        QString caption;
        QString helpBox;
        QString purchaseCaption;  // cxlbl15
        QString sellingCaption;   // cxlbl16
        bool stockEntry = false;  // modes 4 and 5: barcode button, warehouse row
        bool showKey = false;     // the "代号" row (mode 2)
        bool importRow = false;   // mode 6: the other two pages hidden
    };
    static bool modeLayout(int mode, ModeLayout *layout);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void btn1Click();   // 保存
    void btn2Click();   // 退出(Esc)
    void btn8Click();   // class picker
    void btn3Click();   // warehouse picker
    void btn4Click();   // 查询同条码商品 (modes 4 and 5)
    void cxtxtdt6Exit();  // leaving the barcode box: the same look-up
    void rzbtbtn1Click();  // 准备拍照
    void rzbtbtn2Click();  // 拍照
    void rzbtbtn5Click();  // 视频格式
    void rzbtbtn6Click();  // 视频调整
    void btn12Click();  // 选择图片
    void btn13Click();  // 清空图片

    int mode() const { return m_mode; }
    // The picture the next save stores; null when none is shown.
    QImage photo() const { return m_photo; }

    // Page "基本信息".
    QTabWidget *rzpgcntrl1 = nullptr;
    QGroupBox *rzgrpbx1 = nullptr;  // 基础项目
    QGroupBox *rzgrpbx2 = nullptr;  // 参考价格与基础价格策略设置
    QGroupBox *rzgrpbx3 = nullptr;  // 库存量控制与积分
    QLineEdit *cxtxtdt6 = nullptr;  // 条码
    QPushButton *btn4 = nullptr;    // 查询同条码商品
    QLineEdit *cxtxtdt1 = nullptr;  // 商品名称
    QLineEdit *cxtxtdt2 = nullptr;  // 规格型号
    QLineEdit *cxtxtdt4 = nullptr;  // 单位
    QLineEdit *cxtxtdt8 = nullptr;  // 颜色
    QLineEdit *cxtxtdt5 = nullptr;  // 厂家/产地
    QComboBox *cbb2 = nullptr;      // 分类
    QPushButton *btn8 = nullptr;
    QLineEdit *cxtxtdt7 = nullptr;  // 自编码
    QLineEdit *cxtxtdt11 = nullptr; // 货架编号
    QLineEdit *cxclcdt8 = nullptr;  // 拆零比例
    QLineEdit *cxtxtdt13 = nullptr; // 拆零单位
    QLineEdit *cxclcdt4 = nullptr;  // 库存上限
    QLineEdit *cxclcdt5 = nullptr;  // 库存下限
    QCheckBox *cxchckbx4 = nullptr; // 启用积分
    QLineEdit *cxtxtdt12 = nullptr; // 单品积分
    QLabel *cxlbl15 = nullptr;
    QLineEdit *cxclcdt6 = nullptr;  // 参考进价
    QLabel *cxlbl16 = nullptr;
    QLineEdit *cxclcdt7 = nullptr;  // 参考售价
    QLineEdit *cxclcdt1 = nullptr;  // 零售价格
    QLineEdit *cxclcdt2 = nullptr;  // 会员价格
    QLineEdit *cxclcdt3 = nullptr;  // 提成奖金
    QLabel *lbl1 = nullptr;         // 存放仓库
    QLineEdit *cxtxtdt10 = nullptr;
    QPushButton *btn3 = nullptr;
    QLineEdit *cxtxtdt3 = nullptr;  // 备注
    QLabel *cxlbl19 = nullptr;      // 代号
    QLineEdit *cxtxtdt9 = nullptr;
    // Page "赠品设置、图片、辅助信息".
    QCheckBox *cxchckbx5 = nullptr; // 该商品可作为赠品
    QCheckBox *cxchckbx1 = nullptr; // 禁入
    QCheckBox *cxchckbx2 = nullptr; // 禁销
    QCheckBox *cxchckbx3 = nullptr; // 负库存销售 (hidden)
    TVideoCap *VideoCap1 = nullptr;  // live picture of the camera
    QLabel *Image1 = nullptr;
    QPushButton *rzbtbtn1 = nullptr;  // 准备拍照
    QPushButton *rzbtbtn2 = nullptr;  // 拍照
    QPushButton *rzbtbtn5 = nullptr;  // 视频格式
    QPushButton *rzbtbtn6 = nullptr;  // 视频调整
    QPushButton *btn12 = nullptr;     // 选择图片
    QPushButton *btn13 = nullptr;     // 清空图片
    // Page "换购设置".
    QCheckBox *rzchckbx1 = nullptr; // 参与换购
    QLineEdit *cxclcdt9 = nullptr;  // 换购金额
    QLineEdit *cxclcdt10 = nullptr; // 换购售价
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyLayout(const ModeLayout &layout);
    void fillFromGoods(bool withKey);
    void showGoods(int goodsid, bool withKey);
    void showStockEntryFields(const GoodsRecordData &data);
    void fillFromImportRow();
    void showFigure(QLineEdit *box, double value);
    void setPhoto(const QImage &picture);
    void takeNewPhoto(const QImage &picture, const QString &error);
    void barcodeLookUp();
    void runCapture(const std::function<void()> &work);
    bool readForm(GoodsRecordData *data, QString *error, QLineEdit **refused) const;
    void refuseForm(const QString &failure, const QString &reason, QLineEdit *box);
    bool checkRequired();
    void saveNew();
    void saveModify();
    void saveStockEntry();
    void saveImportRow();
    void showFailure(const QString &message, const QString &reason);
    void clearForNextGoods();
    void leaveListOn(int goodsid, bool wholeTable);

    // The number boxes the form filled from the goods or the import row:
    // the text each shows and the figure it shows.
    struct ShownFigure
    {
        QString text;
        double value = 0;
    };
    QHash<const QLineEdit *, ShownFigure> m_shownFigures;

    GoodsRecordData m_loaded;  // mode 2: the goods as last shown

    int m_mode = 0;
    ModeLayout m_layout;
    QImage m_photo;
    bool m_photoChanged = false;
    bool m_shown = false;
};
