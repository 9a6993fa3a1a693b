/*
 * Builds the program's one window from form-designer twip coordinates scaled to the screen's
 * logical DPI, then narrows any caption that would run under its field. Pressing the button passes
 * the five field texts to the calculation run, along with the pi that Form_Load stored in pi_. The
 * window stays open afterwards, and any RunFailure is shown in a message box.
 */
#include "ui/main_window.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "app/calculation_run.h"
#include "convert/run_failure.h"

namespace kestrova {

namespace {

const QString kSong = QStringLiteral("宋体");

QFont SongFont(double points) {
  QFont font(kSong);
  font.setPointSizeF(points);
  font.setWeight(QFont::Normal);
  font.setStyleHint(QFont::Serif);
  return font;
}

}  // namespace

// Rounds twips·dpi/1440 to the nearest pixel: the button's left edge of 1845 twips at 96 dpi gives
// 177120/1440 = 123.
int TwipsToPixels(int twips, double dpi) { return qRound(twips * dpi / 1440.0); }

int VisibleCaptionWidth(const QLabel* label) {
  // QRect::right() is inclusive, so adding one makes the width the label's full width when no
  // field overlaps it.
  int right = label->geometry().right() + 1;
  // Only fields that share the label's parent are checked, and the leftmost overlapping field sets
  // the limit.
  for (const QLineEdit* field : label->parentWidget()->findChildren<QLineEdit*>()) {
    if (field->geometry().intersects(label->geometry())) right = std::min(right, field->x());
  }
  return right - label->x();
}

double CaptionInkWidth(const QLabel* label) {
  // The bounding rectangle is measured from the text origin, so its right edge compares directly
  // with the width measured from the label's x.
  return QFontMetricsF(label->font()).boundingRect(label->text()).right();
}

namespace {

// The captions were laid out for a Song face whose Latin letters are half as
// wide as a Chinese character. A stand-in face with wider Latin letters is
// narrowed just enough that no caption runs under its field.
void FitCaption(QLabel* label) {
  const int available = VisibleCaptionWidth(label);
  // Each pass lowers the stretch by one percent and measures again. The loop stops at 80% even if
  // the caption still overflows, so it makes at most 20 passes.
  for (int stretch = 99; stretch >= 80 && CaptionInkWidth(label) > available; --stretch) {
    QFont font = label->font();
    font.setStretch(stretch);
    label->setFont(font);
  }
}

}  // namespace

void SubstituteSongFont() {
  // An installed Song face is used as it is, and the listed faces are tried only when it is
  // missing.
  if (!QFontDatabase::families().contains(kSong)) {
    QFont::insertSubstitutions(kSong, {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                       QStringLiteral("Noto Serif CJK SC"),
                                       QStringLiteral("AR PL UMing CN")});
  }
}

Form6::Form6(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("Kestrova"));
  setFont(SongFont(15.75));

  // Uses 96 dpi when the widget has no screen yet.
  const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  auto place = [dpi](QWidget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi),
                        TwipsToPixels(width, dpi), TwipsToPixels(height, dpi));
  };
  auto label = [&](const char* name, const QString& caption, int left, int top, int width, int height) {
    auto* widget = new QLabel(caption, this);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(widget, name, left, top, width, height);
    return widget;
  };
  auto field = [&](const char* name, const QString& text, int left, int top, int width, int height) {
    auto* widget = new QLineEdit(text, this);
    place(widget, name, left, top, width, height);
    return widget;
  };

  // Created in tab order.
  Command4 = new QPushButton(QStringLiteral("a2/b2*c2/d2=±9*sin(β)/mn/K"), this);
  place(Command4, "Command4", 1845, 1470, 6030, 645);
  Command4->setFont(SongFont(18));
  Label1 = label("Label1", QStringLiteral("文件名："), 150, 120, 1410, 450);
  Text1 = field("Text1", QStringLiteral("挂轮库.txt"), 1290, 105, 2340, 435);
  Label2 = label("Label2", QStringLiteral("常数="), 3735, 120, 930, 450);
  Text2 = field("Text2", QStringLiteral("9"), 4590, 90, 795, 435);
  Label3 = label("Label3", QStringLiteral("工件螺旋角β="), 5610, 120, 2145, 375);
  Text3 = field("Text3", QStringLiteral("9°9'9\""), 7710, 90, 2235, 435);
  Label4 = label("Label4", QStringLiteral("工件法向模数mn="), 150, 825, 2460, 420);
  Text4 = field("Text4", QStringLiteral("20 mm"), 2565, 795, 1395, 435);
  Label5 = label("Label5", QStringLiteral("滚刀头数K="), 4470, 840, 1680, 465);
  Text5 = field("Text5", QStringLiteral("1"), 6105, 795, 765, 435);
  Label6 = label("Label6", QStringLiteral("运行耗时比较长，要耐心等待。"), 2640, 2370, 4740, 465);

  // Runs only after every label and field has been placed, because the fit needs the fields'
  // geometry.
  for (QLabel* caption : findChildren<QLabel*>()) FitCaption(caption);

  // Labels take no focus; the button is first, the fields follow.
  setTabOrder(Command4, Text1);
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, Text3);
  setTabOrder(Text3, Text4);
  setTabOrder(Text4, Text5);
  Command4->setFocus();

  // At 96 dpi this fixes the window at 686 by 193 pixels.
  setFixedSize(TwipsToPixels(10290, dpi), TwipsToPixels(2895, dpi));
  connect(Command4, &QPushButton::clicked, this, &Form6::Command4_Click);
  // Runs last, so pi_ is set before any click can reach Command4_Click.
  Form_Load();
}

void Form6::Form_Load() { pi_ = kProgramPi; }

void Form6::Command4_Click() {
  const FieldTexts texts{Text1->text().toStdU16String(), Text2->text().toStdU16String(),
                         Text3->text().toStdU16String(), Text4->text().toStdU16String(),
                         Text5->text().toStdU16String()};
  // The run blocks this thread; the hint label asks the operator to wait.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // On success the cursor is restored here. On failure the handler restores it before the
    // message box opens, so the box does not show the wait cursor.
    CalculationRun(texts, {.pi = pi_, .open_viewer = true});
    QApplication::restoreOverrideCursor();
  } catch (const RunFailure& failure) {
    QApplication::restoreOverrideCursor();
    // The window stays, with the operator's texts, ready for another press.
    QMessageBox::critical(this, windowTitle(), QString::fromStdU16String(failure.message()));
  }
}

}  // namespace kestrova
