/*
 * Builds a page's header from a title, a wrapped description and a rule, and fixes its height from
 * what the texts need. The object names derive from the page's, so Page must have its name before
 * the call; Page then owns the band.
 */
#include "HeaderBand.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget* CreateHeaderBand(QWidget* Page, const QString& Title, const QString& Description, bool White,
                          int TextWidth) {
  auto* Band = new QWidget(Page);
  Band->setObjectName(Page->objectName() + QStringLiteral("Band"));
  Band->setFixedHeight(65);
  if (White) {
    QPalette Palette = Band->palette();
    Palette.setColor(QPalette::Window, Qt::white);
    Palette.setColor(QPalette::WindowText, Qt::black);
    Band->setPalette(Palette);
    Band->setAutoFillBackground(true);
  }
  // The outer layout has no margins, so the rule runs the full width while the inner one insets
  // the texts.
  auto* Outer = new QVBoxLayout(Band);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->setSpacing(0);
  auto* Layout = new QVBoxLayout;
  Layout->setContentsMargins(16, 7, 12, 2);
  Layout->setSpacing(2);
  Outer->addLayout(Layout, 1);
  auto* TitleLabel = new QLabel(Title, Band);
  TitleLabel->setObjectName(Page->objectName() + QStringLiteral("Title"));
  QFont Bold = TitleLabel->font();
  Bold.setBold(true);
  TitleLabel->setFont(Bold);
  auto* DescriptionLabel = new QLabel(Description, Band);
  DescriptionLabel->setObjectName(Page->objectName() + QStringLiteral("Description"));
  DescriptionLabel->setWordWrap(true);
  DescriptionLabel->setContentsMargins(8, 0, 0, 0);
  DescriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Layout->addWidget(TitleLabel);
  Layout->addWidget(DescriptionLabel, 1);
  auto* Rule = new QFrame(Band);
  Rule->setFrameShape(QFrame::HLine);
  Rule->setFrameShadow(QFrame::Sunken);
  Outer->addWidget(Rule);
  // Repeats the inner margins and spacing by hand, so it must change with them. A title of 16 and
  // a description of 32 give exactly 65; a description of 48 gives 81.
  const int Need =
      7 + TitleLabel->sizeHint().height() + 2 + DescriptionLabel->heightForWidth(TextWidth) + 2 + 2 + 4;
  Band->setFixedHeight(std::max(65, Need));
  return Band;
}
