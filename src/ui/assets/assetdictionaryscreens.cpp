/*
 * List and editor dialogs for three fixed-asset dictionaries: categories, increase/decrease
 * methods and usage states. A Dict::Kind selects their object names, titles, headers and name
 * label from the Look table. The list builds on DictionaryGrid and supplies readRows, runEditor
 * and removal; the editor checks with Dict::check, saves with Dict::save and hands back the saved
 * code. AppContext.FormMode 2 means an existing entry is being edited, and any other value means a
 * new one.
 */
#include "ui/assets/assetdictionaryscreens.h"

#include "core/context/appcontext.h"
#include "ui/assets/assetgrid.h"
#include "ui/widgets/listlayout.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

namespace Dict = AssetDictionaries;

// Per-kind text: the list's object name and title, the column headers, the editor's object name
// and title, and the name label.
struct Look
{
    QString list;
    QString listTitle;
    QStringList headers;
    QString editor;
    QString editorTitle;
    QString nameLabel;
};

const Look &look(Dict::Kind kind)
{
    // Function-local statics are built once, on the first call.
    static const Look categories{QStringLiteral("gdzc_zclb"),  QStringLiteral("资产类别"),
                                 {QStringLiteral("类别名称")}, QStringLiteral("gdzc_zclb1"),
                                 QStringLiteral("类别编辑"),   QStringLiteral("类别名称：")};
    static const Look methods{
        QStringLiteral("gdzc_zjfs"),
        QStringLiteral("增减方式"),
        {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("方式")},
        QStringLiteral("gdzc_zjfs1"),
        QStringLiteral("增减方式编辑"),
        QStringLiteral("名称：")};
    static const Look states{
        QStringLiteral("gdzc_syzk"),
        QStringLiteral("使用状况"),
        {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("方式")},
        QStringLiteral("gdzc_syzk1"),
        QStringLiteral("使用状况编辑"),
        QStringLiteral("名称：")};
    // States breaks out of the switch, so it, and any value outside the three cases, gets the
    // states look.
    switch (kind) {
    case Dict::Kind::Categories:
        return categories;
    case Dict::Kind::Methods:
        return methods;
    case Dict::Kind::States:
        break;
    }
    return states;
}

// Categories show the name only: the code is the hidden key column.
QStringList headersOf(Dict::Kind kind)
{
    QStringList headers = look(kind).headers;
    // For example, categories get {编码, 类别名称}, two columns to match their two-item rows, while
    // methods and states keep their own three headers.
    if (kind == Dict::Kind::Categories)
        headers.prepend(QStringLiteral("编码"));
    return headers;
}

} // namespace

AssetDictionaryList::AssetDictionaryList(Dict::Kind kind, QWidget *parent)
    : DictionaryGrid(look(kind).list, look(kind).listTitle, headersOf(kind), 60, parent)
    , m_kind(kind)
{
    // Column 0 holds the code, which the list and the editor use as the key of each row.
    if (kind == Dict::Kind::Categories)
        grid()->setColumnHidden(0, true);
    connect(closeButton(), &QPushButton::clicked, this, &QDialog::accept);
    ListLayout::placeWithButtons(this, grid(),
                                 {addButton(), editButton(), deleteButton(), closeButton()});
    resize(440, 320);
    // Fills the grid as soon as the list is constructed.
    reload(QString());
}

QList<DictionaryGrid::Row> AssetDictionaryList::readRows() const
{
    QList<Row> rows;
    for (const Dict::Entry &e : Dict::list(AssetGrid::set(), m_kind)) {
        // Every row has code and name; the kind cell is added only for kinds that have one, so the
        // row width matches headersOf.
        Row row{new QTableWidgetItem(e.code), new QTableWidgetItem(e.name)};
        if (Dict::hasKind(m_kind))
            row.append(new QTableWidgetItem(e.kind));
        rows.append(row);
    }
    return rows;
}

QString AssetDictionaryList::runEditor(const QString &code)
{
    Dict::Entry entry;
    // In edit mode the entry is found by its code. If no row matches, the editor opens on an empty
    // entry; if several match, the last one wins.
    if (AppContext.FormMode == 2) {
        for (const Dict::Entry &e : Dict::list(AssetGrid::set(), m_kind)) {
            if (e.code == code)
                entry = e;
        }
    } else {
        // The next code is taken when the row is appended, before the editor opens.
        entry.code = Dict::nextCode(AssetGrid::set(), m_kind);
    }
    AssetDictionaryEditor editor(m_kind, entry, this);
    // An empty code tells the caller that nothing was saved.
    return editor.exec() == QDialog::Accepted ? editor.savedCode() : QString();
}

DictionaryFlow::Removal AssetDictionaryList::removal(const QString &code) const
{
    const Dict::Kind kind = m_kind;
    // The check runs first, then the question with no default button, then the removal. Both
    // lambdas capture kind and code by value, not this.
    return {[kind, code] { return Dict::checkRemove(AssetGrid::set(), kind, code); },
            Dict::RemoveQuestion, DictionaryFlow::Ask::NoDefault,
            [kind, code] { return Dict::remove(AssetGrid::set(), kind, code); }};
}

AssetDictionaryEditor::AssetDictionaryEditor(Dict::Kind kind, const Dict::Entry &entry,
                                             QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_entry(entry)
{
    setObjectName(look(kind).editor);
    setWindowTitle(look(kind).editorTitle);
    // In edit mode the old name goes to check and save; a new entry passes an empty old name
    // instead.
    if (AppContext.FormMode == 2)
        m_oldName = entry.name;
    m_name = new QLineEdit(entry.name, this);
    m_name->setObjectName(QStringLiteral("name"));
    auto *form = new QFormLayout;
    form->addRow(look(kind).nameLabel, m_name);
    if (Dict::hasKind(kind)) {
        m_kindBox = new QComboBox(this);
        m_kindBox->addItems(Dict::kinds(kind));
        // A kind not found in the list gives index -1, no selection, which confirm turns into an
        // empty kind.
        m_kindBox->setCurrentIndex(m_kindBox->findText(entry.kind));
        form->addRow(QStringLiteral("方式："), m_kindBox);
    }
    const DictionaryFlow::EditorButtons buttons = DictionaryFlow::placeEditor(this, form);
    connect(buttons.ok, &QPushButton::clicked, this, &AssetDictionaryEditor::confirm);
    // The width is at least 300 pixels, and the height is the layout's natural height.
    setFixedSize(qMax(sizeHint().width(), 300), sizeHint().height());
    m_name->setFocus();
}

void AssetDictionaryEditor::confirm()
{
    Dict::Entry entry = m_entry;
    entry.name = m_name->text();
    // The kind is empty when this dictionary has no kind box or when nothing is selected in it.
    entry.kind = m_kindBox && m_kindBox->currentIndex() >= 0 ? m_kindBox->currentText() : QString();
    const QString oldName = AppContext.FormMode == 2 ? m_oldName : QString();
    if (const std::optional<Dict::Refused> refused =
            Dict::check(AssetGrid::set(), m_kind, entry, oldName)) {
        ShowInfo(refused->message);
        // Focus goes to the field that was refused: the kind box when it exists and was named, the
        // name box otherwise.
        if (refused->field == Dict::Field::Kind && m_kindBox)
            m_kindBox->setFocus();
        else
            m_name->setFocus();
        return;
    }
    const Result<QString> saved = Dict::save(AssetGrid::set(), m_kind, entry, oldName);
    if (!saved) {
        ShowInfo(saved.message());
        return;
    }
    // Kept so that savedCode() can return it once the dialog has been accepted.
    m_saved = saved.value();
    accept();
}
