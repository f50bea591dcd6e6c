#include "widgets/text_scaled_style.h"

#include <QApplication>
#include <QProxyStyle>
#include <QFontMetrics>
#include <QStyleOption>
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

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if ((type == CT_PushButton || type == CT_ToolButton) && widget) {
      // The style's margins are made for its usual font; a larger text gets margins
      // that grow with it, so that it never touches the button's edges.
      const int grown = widget->fontMetrics().height() - QFontMetrics(QApplication::font()).height();
      if (grown > 0) size += QSize(grown, grown / 2);
    }
    return size;
  }
};

}  // namespace

void InstallTextScaledStyle(QApplication& app) {
  if (dynamic_cast<TextScaledStyle*>(app.style())) return;
  app.setStyle(new TextScaledStyle(app.style()->name()));
}

}  // namespace lark::desk
