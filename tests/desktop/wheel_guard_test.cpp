// The mouse wheel over a long dialog scrolls the dialog; a list or a spin box under the
// pointer changes only when the person has put the focus in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

#include "app/ui/mainform.h"
#include "options/ui/opt_adv.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"

namespace lark::desk {
namespace {

// One notch of the wheel turned towards the person, over the middle of `w`.
void TurnWheelOver(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
}

QScrollArea* ScrollAreaAround(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
  return nullptr;
}

TEST(WheelGuard, AdvancedOptionsScrollUnderTheWheelWithoutChangingAList) {
  test::DesktopFixture f;
  f.make();  // the main window puts the guard on the whole program
  OptionDialogEnv env;
  TOptAdvancedForm adv(env);
  adv.resize(adv.width(), 300);  // short enough to scroll
  adv.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&adv));

  QComboBox* list = adv.cbCategoryListStyle;
  QScrollArea* area = ScrollAreaAround(list);
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
  area->ensureWidgetVisible(list);
  const int before = list->currentIndex();
  const int scrolledBefore = area->verticalScrollBar()->value();

  TurnWheelOver(list);
  EXPECT_EQ(list->currentIndex(), before);
  EXPECT_FALSE(list->hasFocus());
  EXPECT_NE(area->verticalScrollBar()->value(), scrolledBefore);
}

TEST(WheelGuard, ListsAndSpinBoxesTakeTheWheelOnlyWithFocus) {
  test::DesktopFixture f;
  f.make();
  QWidget window;
  auto* list = new QComboBox(&window);
  list->addItems({"one", "two", "three"});
  auto* spin = new QSpinBox(&window);
  spin->setRange(0, 10);
  spin->setValue(5);  // room to move either way
  spin->move(0, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::setActiveWindow(&window);

  struct Case {
    QWidget* control;
    std::function<int()> value;
  };
  const Case cases[] = {{list, [&] { return list->currentIndex(); }},
                        {spin, [&] { return spin->value(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->metaObject()->className());
    // The window system's wheel would otherwise hand the focus to the control first.
    EXPECT_EQ(c.control->focusPolicy(), Qt::StrongFocus);
    window.setFocus();
    const int before = c.value();
    TurnWheelOver(c.control);
    EXPECT_EQ(c.value(), before) << "changed without focus";

    c.control->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.control->hasFocus(); }));
    TurnWheelOver(c.control);
    EXPECT_NE(c.value(), before) << "the focused control ignored the wheel";
  }
}

}  // namespace
}  // namespace lark::desk
