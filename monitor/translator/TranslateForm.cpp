/*
 * Replaces the texts of a window and the parts it holds with those of the selected language, once
 * per window. TranslateForm checks its arguments, marks the window through its tag and starts a
 * FormTranslation, which walks the QObject tree and picks getter and setter by widget class. Texts
 * go through Translator::TranslateToBuffer and are written back only when they changed. A language
 * has to be selected beforehand: the mark is set even when no text finds a translation, and a
 * marked window is not translated again.
 */
#include "monitor/translator/TranslateForm.h"

#include "monitor/translator/Translator.h"
#include "monitor/translator/TranslatorFormat.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariant>

#include <functional>

namespace monitor {

using namespace translation;

namespace {

// Lives for one TranslateForm call and holds the translator by reference, so the translator must
// outlive it.
class FormTranslation {
public:
    explicit FormTranslation(Translator& translator) : translator_(translator) {}

    // The std::string carries UTF-8 both ways, the encoding of the translator's keys and texts. A
    // text without a translation comes back as it was, apart from the length limit of
    // TranslateToBuffer.
    QString translate(const QString& text)
    {
        return QString::fromStdString(translator_.TranslateToBuffer(text.toStdString()));
    }

    // Reads a property, passes it through the translator and writes it back when it changed.
    template <typename Get, typename Set>
    QString apply(Get get, Set set)
    {
        const QString before = get();
        QString after = translate(before);
        if (after != before)
            set(after);
        // Returned even when nothing was set, because fitWidth needs the final caption in either
        // case.
        return after;
    }

    // Handles each part before the part's own children. The walk goes on below a part that keeps
    // its texts or that Qt built itself, since the early return in translateComponent concerns
    // that one object; the pages of a tab widget, which sit under an inner stacked widget, are
    // reached this way.
    void translateChildren(QObject* parent)
    {
        for (QObject* child : parent->children()) {
            // A file dialog is the exception among dialogs: its title and filters are set here,
            // but the walk does not enter the controls inside it.
            const bool fileDialog = qobject_cast<QFileDialog*>(child) != nullptr;
            if (qobject_cast<QDialog*>(child) && !fileDialog)
                continue;  // a window of its own, translated when it is created
            translateComponent(child);
            if (!fileDialog)
                translateChildren(child);
        }
    }

private:
    static bool isInnerPart(const QObject* object)
    {
        // Qt names the parts it builds inside its composite widgets "qt_..."; the line edit of a combo or
        // spin box shows the owner's text, which the owner translates.
        if (object->objectName().startsWith(QLatin1String("qt_")))
            return true;
        return qobject_cast<const QLineEdit*>(object)
            && (qobject_cast<const QComboBox*>(object->parent()) || qobject_cast<const QAbstractSpinBox*>(object->parent()));
    }

    // Keeps the height and sets the width from the caption: 80 pixels of text with a margin of 10
    // give 90. The tag must equal kTagFitWidth, so a tag with further bits leaves the size alone.
    void fitWidth(QWidget* widget, const QString& caption, int margin)
    {
        if (ComponentTag(widget) == kTagFitWidth)
            widget->resize(QFontMetrics(widget->font()).horizontalAdvance(caption) + margin, widget->height());
    }

    // Looks up every line as a text of its own, so the length limit applies per line.
    // "Open\n\nClose" is split into three texts, and the empty middle one comes back empty, which
    // keeps the line count. The joined text is set only when a line changed, because setPlainText
    // discards the undo history and character formatting.
    void translateLines(QString text, const std::function<void(const QString&)>& set)
    {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = translate(line);
        const QString joined = lines.join(QLatin1Char('\n'));
        if (joined != text)
            set(joined);
    }

    // Treats one object without its children. The branches must test derived classes before their
    // bases, as qobject_cast also succeeds for a base: a QToolButton or QCheckBox tested after
    // QAbstractButton would get the general button treatment. A widget that matches no branch
    // still gets its tool tip translated.
    void translateComponent(QObject* object)
    {
        // All bits of kTagKeepTexts must be present; a tag with only some of them does not protect
        // the texts. The tool tip is protected too, as this comes before any lookup.
        if ((ComponentTag(object) & kTagKeepTexts) == kTagKeepTexts || isInnerPart(object))
            return;
        if (auto* action = qobject_cast<QAction*>(object)) {
            apply([&] { return action->text(); }, [&](const QString& t) { action->setText(t); });
            apply([&] { return action->statusTip(); }, [&](const QString& t) { action->setStatusTip(t); });
            return;
        }
        // Actions are QObjects but not widgets, so they are dealt with above; layouts and other
        // helper objects end here.
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return;
        apply([&] { return widget->toolTip(); }, [&](const QString& t) { widget->setToolTip(t); });

        if (auto* label = qobject_cast<QLabel*>(widget)) {
            fitWidth(label, apply([&] { return label->text(); }, [&](const QString& t) { label->setText(t); }), kFitMarginLabel);
        } else if (auto* toolButton = qobject_cast<QToolButton*>(widget)) {
            if (!toolButton->defaultAction())  // else the action's own text
                apply([&] { return toolButton->text(); }, [&](const QString& t) { toolButton->setText(t); });
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            auto* button = static_cast<QAbstractButton*>(widget);
            fitWidth(button, apply([&] { return button->text(); }, [&](const QString& t) { button->setText(t); }), kFitMarginCheck);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            fitWidth(button, apply([&] { return button->text(); }, [&](const QString& t) { button->setText(t); }), kFitMarginButton);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            apply([&] { return edit->text(); }, [&](const QString& t) { edit->setText(t); });
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            translateLines(plain->toPlainText(), [&](const QString& t) { plain->setPlainText(t); });
        } else if (auto* rich = qobject_cast<QTextEdit*>(widget); rich && !qobject_cast<QTextBrowser*>(widget)) {
            // A QTextBrowser is also a QTextEdit, but the condition leaves it out, so its document
            // stays untouched.
            translateLines(rich->toPlainText(), [&](const QString& t) { rich->setPlainText(t); });
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                apply([&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Remembered so that changing texts cannot leave another item selected; it is set
            // again only when it moved.
            const int current = combo->currentIndex();
            if (combo->isEditable())
                apply([&] { return combo->currentText(); }, [&](const QString& t) { combo->setEditText(t); });
            for (int i = 0; i < combo->count(); ++i)
                apply([&] { return combo->itemText(i); }, [&](const QString& t) { combo->setItemText(i, t); });
            if (combo->currentIndex() != current)
                combo->setCurrentIndex(current);
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            // Only the column captions are translated; the rows keep their texts.
            QTreeWidgetItem* header = tree->headerItem();
            for (int c = 0; header && c < header->columnCount(); ++c)
                apply([&] { return header->text(c); }, [&](const QString& t) { header->setText(c, t); });
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            // A column without a header item of its own yields null and is passed over.
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* header = table->horizontalHeaderItem(c))
                    apply([&] { return header->text(); }, [&](const QString& t) { header->setText(t); });
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            apply([&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
        } else if (auto* toolBar = qobject_cast<QToolBar*>(widget)) {
            apply([&] { return toolBar->windowTitle(); }, [&](const QString& t) { toolBar->setWindowTitle(t); });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                apply([&] { return tabs->tabText(i); }, [&](const QString& t) { tabs->setTabText(i, t); });
        } else if (auto* fileDialog = qobject_cast<QFileDialog*>(widget)) {
            apply([&] { return fileDialog->windowTitle(); }, [&](const QString& t) { fileDialog->setWindowTitle(t); });
            // Each filter is looked up as one key with its pattern, so "Images (*.png)" needs an
            // entry that includes the parentheses.
            QStringList filters = fileDialog->nameFilters();
            for (QString& filter : filters)
                filter = translate(filter);
            if (filters != fileDialog->nameFilters())
                fileDialog->setNameFilters(filters);
        }
    }

    Translator& translator_;
};

} // namespace

// A null object and one without the property both read as 0, the tag of a window not yet
// translated.
std::int32_t ComponentTag(const QObject* object)
{
    return object ? static_cast<std::int32_t>(object->property(kTagProperty).toLongLong()) : 0;
}

void SetComponentTag(QObject* object, std::int32_t tag)
{
    if (object)
        object->setProperty(kTagProperty, QVariant::fromValue<qint32>(tag));
}

// Every check returns before anything is changed, so a rejected window can be passed again later,
// for instance once a language file is loaded.
int TranslateForm(Translator* translator, QObject* form)
{
    if (!translator)
        return kFormNoDatabase;
    if (!form)
        return kFormNull;
    auto* window = qobject_cast<QWidget*>(form);
    if (!window || !window->isWindow())
        return kFormNotAForm;
    if (translator->State() != kStateLoaded)
        return kFormNoLanguageFile;
    if (ComponentTag(form) != 0)
        return kFormTranslatedBefore;
    // Marked before the walk, so a nested call for the same window made during it returns
    // kFormTranslatedBefore instead of translating twice.
    SetComponentTag(form, 1);
    FormTranslation translation(*translator);
    // The window's own texts are handled here because translateChildren begins with the children.
    translation.apply([&] { return window->windowTitle(); }, [&](const QString& t) { window->setWindowTitle(t); });
    translation.apply([&] { return window->toolTip(); }, [&](const QString& t) { window->setToolTip(t); });
    translation.translateChildren(window);
    return kFormTranslated;
}

// With no translator installed the pointer is null and the result is kFormNoDatabase.
int TranslateForm(QObject* form)
{
    return TranslateForm(InstalledTranslator(), form);
}

} // namespace monitor
