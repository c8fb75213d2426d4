#include "app/ui/appearance.h"
#include "app/ui/elided_label.h"
#include "app/ui/language.h"
#include "app/ui/theme.h"
#include "app/views/chart_grid.h"
#include "app/window/header_bar.h"
#include "tests/support/printers.h"
#include "tests/support/window_rig.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

namespace {

/// The room that the box gives the text of item `index` once that item is chosen, as it draws it.
int textRoom(const QComboBox& box, int index)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    option.currentText = box.itemText(index);
    option.currentIcon = box.itemIcon(index);
    int room = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box).width();
    if (!option.currentIcon.isNull())
        room -= box.iconSize().width() + 4;
    return room;
}

struct CutItem
{
    QString text;
    int needPx;
    int roomPx;
};

/// The items that the box's open list shows only in part.
QList<CutItem> cutListItems(QComboBox& box)
{
    QList<CutItem> cut;
    box.showPopup();
    const QAbstractItemView& list = *box.view();
    for (int row = 0; row < box.count(); ++row) {
        const QModelIndex index = list.model()->index(row, box.modelColumn(), list.rootIndex());
        if (const int needPx = list.sizeHintForIndex(index).width(); needPx > list.viewport()->width())
            cut.append({box.itemText(row), needPx, list.viewport()->width()});
    }
    box.hidePopup();
    return cut;
}

/// The shown controls below `root` that show a text of theirs only in part: a button's or label's text, and each
/// item of a combo box, as the box shows it once chosen and as its open list shows it.
QStringList cutTexts(const QWidget& root)
{
    QStringList cut;
    const auto report = [&](const QWidget* control, const QString& text, int needPx, int roomPx,
                            const char* where = "") {
        cut.append(QString("%1 \"%2\"%3 (%4, %5 px of %6)")
                       .arg(control->metaObject()->className(), text, where, control->objectName())
                       .arg(needPx)
                       .arg(roomPx));
    };
    for (QWidget* control : root.findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            for (int index = 0; index < box->count(); ++index) {
                const int needPx = box->fontMetrics().horizontalAdvance(box->itemText(index));
                if (const int roomPx = textRoom(*box, index); needPx > roomPx)
                    report(box, box->itemText(index), needPx, roomPx);
            }
            for (const auto& [item, needPx, roomPx] : cutListItems(*box))
                report(box, item, needPx, roomPx, " in the list");
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                report(button, button->text(), button->sizeHint().width(), button->width());
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            const bool shortens = label->wordWrap() || dynamic_cast<const ElidedLabel*>(label);
            if (!shortens && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                report(label, label->text(), label->sizeHint().width(), label->width());
        }
    }
    return cut;
}

} // namespace

TEST(TextFit, EveryControlShowsEachOfItsTextsWholeInEveryLanguageAndTheme)
{
    WindowRig rig;
    rig.connectDemo();
    rig.window().resize(1600, 900); // wide enough for the header to show all its items
    const HeaderBar& header = rig.get<HeaderBar>();
    // A layout follows new texts in a few posted steps; one that cannot fit them never does.
    const auto expectWhole = [](const QWidget& root, const std::string& what) {
        if (!waitUntil([&] { return cutTexts(root).isEmpty(); }))
            ADD_FAILURE() << what << ": " << cutTexts(root).join(", ").toStdString();
    };
    for (const Theme theme : {Theme::Auto, Theme::Light, Theme::Dark}) {
        rig.get<Appearance>().setUiThemeChoice(theme);
        for (const LanguageInfo& language : languageTable()) {
            rig.get<Appearance>().setUiLanguage(language.code);
            const std::string in = " in " + language.code.toStdString() + ", theme " + themeCode(theme).toStdString();
            expectWhole(header, "The header" + in);
            expectWhole(rig.get<ChartGrid>(), "The charts" + in);
            for (const char* title : {"Stimulus", "Calibrate", "Display", "Markers", "Measure", "Device", "Files"})
                expectWhole(rig.panel(title), title + in);
        }
    }
    // The header's combo boxes were among the controls looked at.
    for (const QComboBox* box : header.findChildren<QComboBox*>())
        EXPECT_TRUE(box->isVisible()) << qPrintable(box->toolTip());
}
