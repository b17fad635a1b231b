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

}  // namespace sv::ui
