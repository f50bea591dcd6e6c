#include "widgets/text_scaled_style.h"

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>
#include <algorithm>

namespace lark::desk {

namespace {

class TextScaledStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        // Four fifths of a line of the widget's text; never smaller than the style's own.
        return widget ? std::max(base, widget->fontMetrics().height() * 4 / 5) : base;
      default:
        return base;
    }
  }
};

}  // namespace

void InstallTextScaledStyle(QApplication& app) {
  if (dynamic_cast<TextScaledStyle*>(app.style())) return;
  app.setStyle(new TextScaledStyle(app.style()->name()));
}

}  // namespace lark::desk
