#pragma once
#include "app/f_reportbase.h"

class QPushButton;

// The bundling log ("捆绑商品", Tt_cfkb_hz) and the splitting log ("拆分商品",
// Tt_kbcf_hz): one row per bundle or split posting made in a range of posting
// times, searched by goods. "商品跟踪  " opens the goods tracking of the row's
// bundle goods; a double-click on the bundling log opens the components that
// bundling took out.
//
// Their controls carry their own names: the preset combo cbb5, the
// search-field combo cbb1, "查询" btn1, "计算" btn4, "退出" btn5, and the
// splitting log's pickers dtp3 and dtp4.
class Tt_bundle_log : public Tt_reportbase
{
    Q_OBJECT
public:
    enum class Kind { Bundling, Splitting };
    Tt_bundle_log(Kind kind, QWidget *parent = nullptr);

    void FirstQuery() override;  // the range alone, whatever the search field
    void btn30Click();  // "商品跟踪  "

    QPushButton *btn30 = nullptr;

private:
    Kind m_kind;
};
