// Qt widgets that follow the control models: each view mirrors its model and forwards the user's
// actions to it. The views keep no state of their own.
#pragma once

#include <QWidget>

#include "core/controls.h"

namespace sv::ui {

QWidget* MakeView(Button& model, QWidget* parent);
QWidget* MakeView(Label& model, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft,
                  bool wrap = false);
QWidget* MakeFrameView(Frame& model, QWidget* parent);
QWidget* MakeView(CheckBox& model, QWidget* parent);
QWidget* MakeView(OptionButton& model, QWidget* parent);
QWidget* MakeView(ScrollBar& model, QWidget* parent);
QWidget* MakeView(TextBox& model, QWidget* parent);
QWidget* MakeView(ComboBox& model, QWidget* parent);
QWidget* MakeView(Lamp& model, QWidget* parent);
// A plain coloured panel that follows a picture box's placement and visibility.
QWidget* MakePanelView(PictureBox& model, Color color, QWidget* parent);
// Keeps any widget's geometry and visibility in step with a model.
void FollowPlacement(Control& model, QWidget* view);
// Places a captioned widget at its model's rectangle, widened when this desktop's font needs more
// room for the caption than the form allows (the form was laid out for a narrow dialog font). A
// right-aligned caption grows to the left, any other to the right. Where the window's edge leaves
// too little room, the caption is set in narrower type instead of being cut off.
void PlaceCaptioned(const Control& model, QWidget* view, bool growLeft);

}  // namespace sv::ui
