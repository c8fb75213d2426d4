/*
 * Offers a store and a clear button for each memory slot, and two combos that set the memory and
 * the mode of the active trace. The edit handlers ask for the active trace at the moment of the
 * edit, so the combos have to be refreshed whenever another trace becomes active; otherwise they
 * would show one trace and change another. Changes of the memories or traces and a change of
 * language lead to the same refresh.
 */
#include "app/views/memory_section.h"

#include "app/ui/named.h"
#include "app/ui/translate.h"
#include "app/views/memories.h"
#include "app/views/trace_list.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Lies below the slot numbers, which start at 0, so it cannot be mistaken for a slot. It is also
// what setMemory receives when the user picks "No memory".
constexpr int kNoMemory = -1;

QString slotLetter(int slot)
{
    return QChar('A' + slot);
}

QComboBox* makeModeCombo()
{
    return makeCombo({{"Data", MemoryMode::Data},
                      {"Data / memory", MemoryMode::DataOverMemory},
                      {"Data + memory", MemoryMode::DataPlusMemory},
                      {"Data − memory", MemoryMode::DataMinusMemory},
                      {"Normalize", MemoryMode::Normalize},
                      {"Normalize peak", MemoryMode::NormalizePeak}});
}

QPushButton* makeSlotButton(const QString& name, const QString& english, int slot)
{
    // The letter goes into both the name and the text: slot 2 with "storeMemory" and "Store {0}"
    // gives storeMemoryC and "Store C". It is passed as an argument, so one translation serves all
    // slots.
    QPushButton* button = named(name + slotLetter(slot), makeButton({}));
    setTranslatedText(button, english, {slotLetter(slot)});
    button->setStyleSheet("padding: 4px;"); // four share the width of the panel, in every language
    return button;
}

} // namespace

MemorySection::MemorySection(Memories& memories, TraceList& traces, QWidget* parent)
    : PanelSection(parent)
    , memories_(memories)
    , traces_(traces)
    , memoryLabel_(named("memoryLabel", makeLabel()))
    , memoryCombo_(named("memoryCombo", makeCombo()))
    , memoryModeCombo_(named("memoryModeCombo", makeModeCombo()))
{
    form().addLabel("Memory (stored traces)", LabelStyle::SubHeader);
    form().layout()->addLayout(makeSlotButtons());
    form().addRow({memoryLabel_, {memoryCombo_, 1}, {memoryModeCombo_, 1}}, 4);

    connect(memoryCombo_, &QComboBox::currentIndexChanged, this,
            [this] { traces_.setMemory(traces_.activeTrace(), comboValue(memoryCombo_)); });
    connect(memoryModeCombo_, &QComboBox::currentIndexChanged, this,
            [this] { traces_.setMemoryMode(traces_.activeTrace(), comboValue<MemoryMode>(memoryModeCombo_)); });

    connect(&memories, &Memories::changed, this, &MemorySection::syncMemoryControls);
    connect(&traces, &TraceList::changed, this, &MemorySection::syncMemoryControls);
    connect(&traces, &TraceList::activeTraceChanged, this, &MemorySection::syncMemoryControls);
    onRetranslate(this, [this] { syncMemoryControls(); });
    syncMemoryControls();
}

QLayout* MemorySection::makeSlotButtons()
{
    // The grid has no parent yet. The constructor adds it to the form's layout, which takes it
    // over and gives the buttons their parent widget.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        QPushButton* store = makeSlotButton("storeMemory", "Store {0}", slot);
        QPushButton* clear = makeSlotButton("clearMemory", "Clear {0}", slot);
        connect(store, &QPushButton::clicked, this, [this, slot] { memories_.storeMemory(slot); });
        connect(clear, &QPushButton::clicked, this, [this, slot] { memories_.clearMemory(slot); });
        grid->addWidget(store, 0, slot);
        grid->addWidget(clear, 1, slot);
    }
    return grid;
}

void MemorySection::syncMemoryControls()
{
    QList<ComboItem> items{{"No memory", kNoMemory}};
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        // Empty slots are left out, so the row in the combo is not the slot number: if only slot 2
        // is filled, it is in row 1.
        if (!memories_.memories().at(slot).isEmpty())
            items.append({"Memory {0}", slot, {slotLetter(slot)}});
    }
    const Trace& trace = traces_.active();
    // A trace may still refer to a slot that has been cleared and so has no item. The combo then
    // shows "No memory", while the trace keeps its setting.
    if (!syncComboItems(memoryCombo_, items, trace.memory))
        setQuietly(memoryCombo_, kNoMemory);
    setQuietly(memoryModeCombo_, trace.memoryMode);
    setTranslatedText(memoryLabel_, "TR{0} shows", {QString::number(traces_.activeTrace() + 1)});
}
