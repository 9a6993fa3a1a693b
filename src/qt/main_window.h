// Form6: the program's one window. Five fields, six labels, one button, laid
// out as the window description gives them.
#pragma once

#include <vector>

#include <QWidget>

class QCoreApplication;
class QLabel;
class QLocale;
class QLineEdit;
class QPushButton;

namespace kestrova {

// The width of a label that stays visible: up to its right edge, or up to the
// left edge of a field that overlaps it.
int VisibleCaptionWidth(const QLabel* label);

// Where the ink of a label's caption ends, from the label's left edge.
double CaptionInkWidth(const QLabel* label);

class Form6 : public QWidget {
  Q_OBJECT

 public:
  explicit Form6(QWidget* parent = nullptr);

 private Q_SLOTS:
  void Command4_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();

  double pi_ = 0;

  QPushButton* Command4 = nullptr;
  std::vector<QLineEdit*> fields_;  // Text1 to Text5
};

// Loads Qt's own translations for `locale`, so that standard buttons read
// "确定" in a Chinese locale. Without a translation, nothing changes.
void InstallQtTranslations(QCoreApplication& app, const QLocale& locale);

// Makes "宋体" resolve to a Song-style face where it is not installed.
void SubstituteSongFont();

}  // namespace kestrova
