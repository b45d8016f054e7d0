#pragma once
#include "stock/movementform.h"

// Other stock-in: goods taken into a warehouse that do not come from a
// purchase (gifts, donations), with a movement reason, and paid wholly or
// partly from a money account. The goods picker prices the picked goods by
// the chosen price strategy.
class Tt_yd_rk : public MovementForm
{
    Q_OBJECT
public:
    explicit Tt_yd_rk(QWidget *parent = nullptr);
};
