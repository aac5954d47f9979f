/*
 * Builds and runs the system-setting window: a serial-number panel, a port column, tabs for
 * calibration, direct editing, verification and MQTT, and an OK/cancel console. The parameter set
 * lives in ctx_.writePrm. ParamsToEdits formats it into ten edit fields and a two-column table,
 * and EditsToParams parses every field back into a copy that replaces writePrm only when all of
 * them convert. A sensor read, a ParamReader polled by a timer, fills sensorSet_, and
 * ShowSensorComparison marks the fields that differ from it. Three marks (unconvertible, differs
 * from sensor, changed by read) are stored on the widgets, and Restyle turns them into one
 * background colour. The marking_ flag keeps programmatic text and colour changes from starting
 * the comparison again.
 */
#include "settings/sys_set_form.h"

#include "base/ini_file.h"
#include "base/number_text.h"
#include "base/text_file.h"
#include "core/exchange.h"
#include "core/param_keys.h"
#include "core/setpoint_file.h"
#include "core/write_plan.h"
#include "link/comm_ctrl_form.h"
#include "settings/mqtt_tab.h"
#include "settings/verify_tab.h"
#include "ui/app_globals.h"
#include "ui/language.h"
#include "ui/named.h"
#include "ui/pictures.h"
#include "ui/window_fit.h"
#include "write/write_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvr {

namespace {

// Sets a mark of an edit field (a property) or a table cell (a data role).
void SetMark(QLineEdit* edit, QTableWidgetItem* item, bool marked, const char* property, int role) {
    // Exactly one of edit and item is meant to be given. An edit wins when both are given, and
    // with neither nothing is set.
    if (edit)
        edit->setProperty(property, marked);
    else if (item)
        item->setData(role, marked);
}

bool HasMark(QLineEdit* edit, QTableWidgetItem* item, const char* property, int role) {
    // With neither an edit nor an item the answer is false.
    return edit ? edit->property(property).toBool() : item && item->data(role).toBool();
}

// The parameter's label from the one table, in the interface's language.
QString LabelOf(const char* key) {
    // The label text is looked up in the kParamLabelContext translation context, so the table's
    // source text is the key for translators.
    return QCoreApplication::translate(kParamLabelContext, ParamLabel(key));
}

// Every key with an edit field of its own, the table's keys aside.
constexpr const char* kEditKeys[] = {"E01", "E02", "E03", "E04", "E16",
                                     "E17", "E12", "E13", "P32", "P41"};

QString Formatted(const char* format, float value) {
    return QString::fromStdString(FormatFloat(format, static_cast<double>(value)));
}

// QTableWidget leaves cells null until one is set, so a cell is created on first use. Note the
// argument order: column, then row, the reverse of grid->item.
QTableWidgetItem& Cell(QTableWidget* grid, int column, int row) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return *item;
}

} // namespace

// Only the widgets and writePrm are filled here. The edit fields get their values from
// ParamsToEdits when the window is first shown.
TSysSetForm::TSysSetForm(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(context) {
    setObjectName("SysSetForm");
    KeepOnScreenWhenShown(*this);
    setWindowTitle("System Setting");
    BuildControls();
    try {
        LoadSetpointFile(ctx_.writePrm, BaseSetpointFile());
    } catch (const SetpointFileError& e) {
        // The built-in defaults stay; the file is left as it is.
        QMessageBox::warning(this, windowTitle(), SetpointMessage(e.what()));
    }

    // This one-second timer starts at construction and keeps firing whether or not the window is
    // visible.
    Tim1S = Named(new QTimer(this), "Tim1S");
    Tim1S->setInterval(1000);
    connect(Tim1S, &QTimer::timeout, this, &TSysSetForm::Tim1STimer);
    Tim1S->start();
}

std::string TSysSetForm::BaseSetpointFile() const {
    // dataDir is joined without a separator, so it must already end in one.
    return ctx_.dataDir + "BaseSetpoint.ini";
}

void TSysSetForm::BuildControls() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new QHBoxLayout();
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(6);
    body->addWidget(BuildPortColumn(), 0, Qt::AlignTop);

    auto* right = new QVBoxLayout();
    right->setSpacing(6);
    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(238, 255, 200));
    Panel1->setPalette(pal);
    auto* serial = new QHBoxLayout(Panel1);
    serial->setContentsMargins(8, 4, 8, 4);
    QFont big = font();
    big.setPixelSize(15);
    Label8 = Named(new QLabel(tr("シリアル番号"), Panel1), "Label8");
    Label8->setFont(big);
    ESNum = Named(new QLineEdit(QStringLiteral("xxxxxx"), Panel1), "ESNum");
    ESNum->setFont(big);
    ESNum->setFixedWidth(160);
    BBSNClear = Named(new QPushButton(QStringLiteral("✖"), Panel1), "BBSNClear");
    BBSNClear->setFixedSize(24, 24);
    BBSNClear->setAutoDefault(false);
    serial->addWidget(Label8);
    serial->addWidget(ESNum);
    serial->addWidget(BBSNClear);
    BBLoadSerialFile = Named(new QPushButton(Panel1), "BBLoadSerialFile");
    BBLoadSerialFile->setAutoDefault(false);
    BBLoadSerialFile->hide();
    serial->addSpacing(12);
    serial->addWidget(BBLoadSerialFile);
    serial->addStretch(1);
    right->addWidget(Panel1);

    PCMain = Named(new QTabWidget(this), "PCMain");
    PCMain->setDocumentMode(true); // flat tabs, as buttons
    TSCalibration = BuildCalibrationTab();
    TSDirect = BuildDirectTab();
    PCMain->addTab(TSCalibration, tr("管理操作"));
    PCMain->addTab(TSDirect, tr("直接操作"));
    // The serial-number callback reads ESNum when the verify tab asks, so the tab always gets the
    // text as it stands then, not as it was at construction.
    TabVerify =
        new TVerifyTab(ctx_,
                       {[this] { return ESNum->text().toStdString(); }, BaseSetpointFile(),
                        [this](const ReportVerification& v) { return WriteVerificationReport(v); }},
                       PCMain);
    PCMain->addTab(TabVerify, tr("検証"));
    // The MQTT tab reads and writes the same base setpoint file that OK saves the parameter set
    // to.
    PCMain->addTab(new TMqttTab(BaseSetpointFile(), PCMain), QStringLiteral("MQTT"));
    right->addWidget(PCMain, 1);
    body->addLayout(right, 1);
    // On a screen too low for the window (150 % scale), the body scrolls and
    // OK and cancel below it stay in sight.
    auto* holder = new QWidget(this);
    holder->setLayout(body);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("BodyScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(holder);
    // Only as low as the screen needs: the body never scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width leaves room for the vertical scroll bar. When that bar appears, the body
    // still fits and the horizontal bar, switched off above, is never needed.
    scroll->setMinimumWidth(holder->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    column->addWidget(scroll, 1);
    column->addWidget(BuildConsole());

    // Both dialogs are kept as members so that each reopens with its last folder and name (see
    // AskFileName).
    SaveDlg = Named(new QFileDialog(this), "SaveDlg");
    SaveDlg->setAcceptMode(QFileDialog::AcceptSave);
    SaveDlg->setFileMode(QFileDialog::AnyFile);
    SaveDlg->setSizeGripEnabled(true);
    LoadDlg = Named(new QFileDialog(this), "LoadDlg");
    LoadDlg->setAcceptMode(QFileDialog::AcceptOpen);
    LoadDlg->setFileMode(QFileDialog::ExistingFile);
    for (QFileDialog* dialog : {SaveDlg, LoadDlg}) {
        dialog->setNameFilter("qvr setpoint File (*.qvr)");
        dialog->setDefaultSuffix("qvr");
    }

    connect(BBSNClear, &QPushButton::clicked, this, &TSysSetForm::BBSNClearClick);
    connect(BBLoadSerialFile, &QPushButton::clicked, this, &TSysSetForm::BBLoadSerialFileClick);
    // Every edit of the serial number reruns CheckSerialFile, which shows or hides the button that
    // loads that number's file.
    connect(ESNum, &QLineEdit::textChanged, this, &TSysSetForm::CheckSerialFile);
    connect(BBOk, &QPushButton::clicked, this, &TSysSetForm::BBOkClick);
    connect(BBCancel, &QPushButton::clicked, this, &TSysSetForm::BBCancelClick);
    // Tall enough for the whole body where the screen allows it.
    resize(623, std::max(665, holder->minimumSizeHint().height() + PConsole->height()));
}

QWidget* TSysSetForm::BuildPortColumn() {
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    GBCom = Named(new QGroupBox(tr("通信ポート設定"), holder), "GBCom");
    // The fixed size holds the exclusive pair of connection buttons and the two dialog buttons
    // below them.
    GBCom->setFixedSize(121, 401);
    auto* buttons = new QVBoxLayout(GBCom);
    buttons->setContentsMargins(8, 12, 8, 8);
    buttons->setSpacing(8);
    SBConnection = Named(new QToolButton(GBCom), "SBConnection");
    SBConnection->setText(tr("通信開始"));
    SBDisconnection = Named(new QToolButton(GBCom), "SBDisconnection");
    SBDisconnection->setText(tr("通信クローズ"));
    // The exclusive group keeps exactly one of open and closed checked. SBDisconnection starts
    // checked until ShowPortButtons reflects the real port state.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : {SBConnection, SBDisconnection}) {
        b->setCheckable(true);
        b->setMinimumSize(100, 48);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(b);
        buttons->addWidget(b);
    }
    SBDisconnection->setChecked(true);
    buttons->addSpacing(12);
    BBComShowStd = Named(new QPushButton(tr("ログ表示..."), GBCom), "BBComShowStd");
    BBComSetStd = Named(new QPushButton(tr("ポート設定..."), GBCom), "BBComSetStd");
    for (QPushButton* b : {BBComShowStd, BBComSetStd}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addWidget(GBCom);
    Label13 = Named(new QLabel(tr("基準電圧がmV仕様の"), holder), "Label13");
    Label15 = Named(new QLabel(tr("品種は、mV単位で記述"), holder), "Label15");
    column->addWidget(Label13);
    column->addWidget(Label15);
    column->addWidget(BuildLanguageChoice(holder));
    column->addStretch(1);

    connect(SBConnection, &QToolButton::clicked, this, &TSysSetForm::SBConnectionClick);
    connect(SBDisconnection, &QToolButton::clicked, this, &TSysSetForm::SBDisconnectionClick);
    // The state signal is connected only when the link window already exists as this column is
    // built.
    if (TCommCtrlForm* link = Link())
        connect(link, &TCommCtrlForm::PortStateChanged, this, &TSysSetForm::ShowPortButtons);
    connect(BBComShowStd, &QPushButton::clicked, this, &TSysSetForm::BBComShowStdClick);
    connect(BBComSetStd, &QPushButton::clicked, this, &TSysSetForm::BBComSetStdClick);
    return holder;
}

QWidget* TSysSetForm::BuildLanguageChoice(QWidget* parent) {
    auto* box = Named(new QGroupBox(tr("表示言語"), parent), "GBLanguage");
    box->setFixedWidth(121);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 8, 8, 8);
    CBLanguage = Named(new QComboBox(box), "CBLanguage");
    // Each language under its own name, so that either reader finds theirs.
    CBLanguage->addItem(tr("日本語"), UiLanguageCode(UiLanguage::Japanese));
    CBLanguage->addItem(QStringLiteral("English"), UiLanguageCode(UiLanguage::English));
    const auto chosen = ParseUiLanguage(ReadLanguageSetting(ctx_.dataDir));
    // With no valid stored setting, the first supported language in the system's UI language list
    // is shown.
    const UiLanguage shown = chosen ? *chosen : SystemUiLanguage(QLocale::system().uiLanguages());
    CBLanguage->setCurrentIndex(CBLanguage->findData(UiLanguageCode(shown)));
    auto* note = Named(new QLabel(tr("（次回の起動から）"), box), "LLanguageNote");
    note->setWordWrap(true);
    rows->addWidget(CBLanguage);
    rows->addWidget(note);
    connect(CBLanguage, &QComboBox::activated, this, &TSysSetForm::CBLanguageActivated);
    return box;
}

// activated fires only on a choice by the operator, not on the setCurrentIndex made while
// building, so the setting file is written only when the operator picks. A write failure is
// reported, and the interface language itself changes only at the next start.
void TSysSetForm::CBLanguageActivated(int index) {
    const auto language = ParseUiLanguage(CBLanguage->itemData(index).toString());
    if (!language) return;
    try {
        WriteLanguageSetting(ctx_.dataDir, *language);
    } catch (const IniFileError& e) {
        ShowSaveError(QString::fromUtf8(e.what()));
    }
}

QWidget* TSysSetForm::BuildDirectTab() {
    auto* tab = Named(new QWidget(this), "TSDirect");
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(8, 8, 8, 8);
    GBParams = Named(new QGroupBox(tr("設定値"), tab), "GBParams");
    auto* grid = new QGridLayout(GBParams);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Columns 0 to 2 hold the left block and 4 to 6 the right one; column 3 is a 16-pixel gap.
    // Each heading spans three columns.
    grid->setColumnMinimumWidth(3, 16);

    const auto heading = [&](const QString& text, int row, int col) {
        grid->addWidget(new QLabel(text, GBParams), row, col, 1, 3);
    };
    // Each label from the parameter table: what the value is, and its unit.
    const auto edit = [&](QLineEdit*& e, const char* name, const char* key, int row, int col) {
        e = Named(new QLineEdit(GBParams), name);
        e->setFixedWidth(80);
        e->setAlignment(Qt::AlignRight);
        auto* label = new QLabel(LabelOf(key), GBParams);
        label->setObjectName(QStringLiteral("L") + name);
        label->setBuddy(e);
        grid->addWidget(label, row, col);
        grid->addWidget(e, row, col + 1);
        // Typing reruns the comparison with the sensor. Changes made by the form itself, under
        // marking_, do not.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!marking_) ShowSensorComparison();
        });
    };
    // Left: system value and instrument errors.
    heading(tr("システム設定値 ─────────"), 0, 0);
    edit(EStdVolt, "EStdVolt", "P32", 1, 0);
    heading(tr("器差補正 ────────────"), 2, 0);
    edit(EATDif1, "EATDif1", "E16", 3, 0);
    edit(EATDif2, "EATDif2", "E17", 4, 0);
    edit(EWDDif1, "EWDDif1", "E12", 5, 0);
    edit(EWDDif2, "EWDDif2", "E13", 6, 0);
    edit(EATRev, "EATRev", "P41", 7, 0);
    // Right: wind-speed computation and the characteristic table.
    heading(tr("風速算出 ──────────────"), 0, 4);
    edit(EDifT0m, "EDifT0m", "E01", 1, 4);
    edit(EAdjWS, "EAdjWS", "E02", 2, 4);
    edit(EAdjDifT, "EAdjDifT", "E03", 3, 4);
    edit(EHeaterWatt, "EHeaterWatt", "E04", 4, 4);
    heading(tr("特性補正式 ─────────────"), 5, 4);

    // Row 0 holds the headings, and rows 1 to 10 hold P01 to P20 as FieldOf maps them: odd keys in
    // column 0, even keys in column 1.
    SGRev = Named(new QTableWidget(11, 2, GBParams), "SGRev");
    SGRev->horizontalHeader()->hide();
    SGRev->verticalHeader()->hide();
    QFont small = SGRev->font();
    small.setPixelSize(11);
    SGRev->setFont(small);
    SGRev->verticalHeader()->setMinimumSectionSize(1);
    SGRev->verticalHeader()->setDefaultSectionSize(14);
    SGRev->horizontalHeader()->setDefaultSectionSize(70);
    SGRev->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGRev->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two 70-pixel columns and eleven 14-pixel rows, plus the frame on each side, so the whole
    // table shows without scroll bars.
    SGRev->setFixedSize(2 * 70 + 2 * SGRev->frameWidth(), 11 * 14 + 2 * SGRev->frameWidth());
    for (int c = 0; c < 2; ++c) {
        // Row 0 is the fixed header: not editable, drawn as a heading.
        QTableWidgetItem& head = Cell(SGRev, c, 0);
        // Only ItemIsEnabled, so the header cells can be neither selected nor edited.
        head.setFlags(Qt::ItemIsEnabled);
        head.setBackground(palette().button());
        head.setTextAlignment(Qt::AlignCenter);
        for (int r = 1; r < 11; ++r)
            Cell(SGRev, c, r).setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    grid->addWidget(SGRev, 6, 4, 4, 3, Qt::AlignLeft | Qt::AlignTop);
    // itemChanged also fires for background and tool-tip changes. This is why Restyle and
    // ShowSensorComparison raise marking_ around them, since otherwise each restyle would rerun
    // the comparison.
    connect(SGRev, &QTableWidget::itemChanged, this, [this] {
        if (!marking_) ShowSensorComparison();
    });
    grid->setRowStretch(10, 1);
    column->addWidget(GBParams);

    auto* buttons = new QHBoxLayout();
    BBWrite = Named(new QPushButton(tr("　設定送出"), tab), "BBWrite");
    BBSetpointSave = Named(new QPushButton(tr(" 設定保存..."), tab), "BBSetpointSave");
    BBSetpointLoad = Named(new QPushButton(tr(" 設定読込..."), tab), "BBSetpointLoad");
    BBSensorRead = Named(new QPushButton(tr(" センサーから読込"), tab), "BBSensorRead");
    for (QPushButton* b : {BBWrite, BBSetpointSave, BBSetpointLoad, BBSensorRead}) {
        b->setAutoDefault(false);
        b->setMinimumSize(110, 32);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    LSensorCompare = Named(new QLabel(tab), "LSensorCompare");
    LSensorCompare->setTextFormat(Qt::PlainText);
    LSensorCompare->setWordWrap(true);
    column->addWidget(LSensorCompare);
    column->addStretch(1);

    connect(BBWrite, &QPushButton::clicked, this, &TSysSetForm::BBWriteClick);
    connect(BBSetpointSave, &QPushButton::clicked, this, &TSysSetForm::BBSetpointSaveClick);
    connect(BBSetpointLoad, &QPushButton::clicked, this, &TSysSetForm::BBSetpointLoadClick);
    connect(BBSensorRead, &QPushButton::clicked, this, &TSysSetForm::BBSensorReadClick);
    TimSensorRead = Named(new QTimer(this), "TimSensorRead");
    // Polls the sensor reader every 160 ms. It is started by StartSensorRead and stopped when the
    // read ends or is abandoned.
    TimSensorRead->setInterval(160);
    connect(TimSensorRead, &QTimer::timeout, this, &TSysSetForm::TimSensorReadTimer);
    return tab;
}

QWidget* TSysSetForm::BuildConsole() {
    PConsole = Named(new QFrame(this), "PConsole");
    // The fixed 41-pixel height is what the window's initial height adds for the console.
    PConsole->setFixedHeight(41);
    PConsole->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* row = new QHBoxLayout(PConsole);
    row->setContentsMargins(8, 4, 8, 4);
    Image1 = Named(new QLabel(PConsole), "Image1");
    Image1->setPixmap(pictures::Logo(100, 22));
    BBOk = Named(new QPushButton("OK", PConsole), "BBOk");
    BBCancel = Named(new QPushButton(tr("キャンセル"), PConsole), "BBCancel");
    BBOk->setDefault(true);
    // The window's status line: what the last file action did.
    LStatus = Named(new QLabel(PConsole), "LStatus");
    LStatus->setTextFormat(Qt::PlainText);
    // Ignored horizontally, so a long status text is cut off rather than widening the window.
    LStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A one-off line goes after a while, so that it never outlives its news.
    TimStatusFade = Named(new QTimer(this), "TimStatusFade");
    TimStatusFade->setSingleShot(true);
    TimStatusFade->setInterval(10000);
    // ShowStatus with an empty text also stops the timer and clears the tool tip.
    connect(TimStatusFade, &QTimer::timeout, this, [this] { ShowStatus({}); });
    row->addWidget(Image1);
    row->addWidget(LStatus, 1);
    row->addStretch(1);
    row->addWidget(BBOk);
    row->addWidget(BBCancel);
    return PConsole;
}

void TSysSetForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a real show, not a restore from the task bar.
    if (!event->spontaneous()) {
        ParamsToEdits();
        // What the sensor holds, so that the fields that differ stand out.
        StartSensorCompare();
    }
    // The port may have been opened or closed elsewhere while the window was hidden, so the
    // buttons are brought up to date on every show.
    ShowPortButtons();
}

void TSysSetForm::keyPressEvent(QKeyEvent* event) {
    // OK is the default button and cancel the cancel button, as in a dialog.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BBOk->click();
        return;
    case Qt::Key_Escape:
        BBCancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// --- Transfer between WritePrm and the edit fields ------------------------------

void TSysSetForm::ParamsToEdits() {
    const TWritePrm& p = ctx_.writePrm;
    // marking_ stays raised across all the setText calls, so the comparison runs once at the end
    // and not once per field.
    marking_ = true;
    ClearReadChanges();
    // Fresh values: no mark of an earlier failed conversion stays.
    for (QLineEdit* e : {EDifT0m, EAdjWS, EAdjDifT, EHeaterWatt, EATDif1, EATDif2, EWDDif1, EWDDif2,
                         EStdVolt, EATRev})
        MarkUnconverted(e, nullptr, false);
    for (int r = 1; r < 11; ++r)
        for (int c = 0; c < 2; ++c)
            MarkUnconverted(nullptr, &Cell(SGRev, c, r), false);
    // E01 to E03 and the table use two decimals, E04 uses four, and the remaining six fields use
    // three.
    EDifT0m->setText(Formatted("%1.2f", p.DifT0m));
    EAdjWS->setText(Formatted("%1.2f", p.AdjWS));
    EAdjDifT->setText(Formatted("%1.2f", p.AdjDifT));
    EHeaterWatt->setText(Formatted("%1.4f", p.HeaterWatt));
    // Header row of the table: the correction points in column 0, the correction amounts in column
    // 1.
    Cell(SGRev, 0, 0).setText(tr("補正点"));
    Cell(SGRev, 1, 0).setText(tr("補正量"));
    for (int i = 0; i < 10; ++i) {
        Cell(SGRev, 0, i + 1).setText(Formatted("%1.2f", p.DIV[static_cast<std::size_t>(i)]));
        Cell(SGRev, 1, i + 1).setText(Formatted("%1.2f", p.VAL[static_cast<std::size_t>(i)]));
    }
    EATDif1->setText(Formatted("%1.3f", p.ATRevice0));
    EATDif2->setText(Formatted("%1.3f", p.ATRevice1));
    EWDDif1->setText(Formatted("%1.3f", p.WDTRevice0));
    EWDDif2->setText(Formatted("%1.3f", p.WDTRevice1));
    EStdVolt->setText(Formatted("%1.3f", p.ChipStdV));
    EATRev->setText(Formatted("%1.3f", p.ATRev));
    marking_ = false;
    ShowSensorComparison();
    // The fields have changed, so whether the serial number's file differs from them must be
    // checked again.
    CheckSerialFile();
}

bool TSysSetForm::EditsToParams() {
    // Leaving the current cell ends a typing still open there, so it counts with what it shows.
    SGRev->setCurrentItem(nullptr);
    // Every text converts before anything is stored: a set the operator did
    // not type in full is never sent or saved.
    TWritePrm p = ctx_.writePrm;
    // Field pairs a display label and its widget with a pointer into the copy p, so a converted
    // value is written straight into that copy.
    struct Field {
        QString Label;
        QLineEdit* Edit; // or, for the table, the cell below
        QTableWidgetItem* Item;
        float* Value;
    };
    // A conversion is a transfer of the set, so the yellow marks of the last sensor read go.
    ClearReadChanges();
    // In the order of the conversion: E01, E02, E03, E04, the table, E16 to P41.
    std::vector<Field> order;
    for (const char* key : {"E01", "E02", "E03", "E04"}) {
        const auto [edit, item] = FieldOf(key);
        // ParamField points into the local copy p, not into ctx_.writePrm.
        order.push_back({LabelOf(key), edit, item, ParamField(p, key)});
    }
    for (int n = 1; n <= 20; ++n) {
        // Zero-padded keys: n = 7 gives "P07", and n = 12 gives "P12".
        const std::string key = (n < 10 ? "P0" : "P") + std::to_string(n);
        const auto [edit, item] = FieldOf(key);
        order.push_back({LabelOf(key.c_str()), edit, item, ParamField(p, key)});
    }
    for (const char* key : {"E16", "E17", "E12", "E13", "P32", "P41"}) {
        const auto [edit, item] = FieldOf(key);
        order.push_back({LabelOf(key), edit, item, ParamField(p, key)});
    }
    // Old red marks are all cleared first, so after a failure only the first failing field is
    // marked.
    for (const Field& f : order)
        MarkUnconverted(f.Edit, f.Item, false);
    for (const Field& f : order) {
        // Table keys come back from FieldOf with an item and no edit, so exactly one of the two is
        // read.
        const QString text = f.Edit ? f.Edit->text() : f.Item->text();
        const std::optional<float> value = ParseFloat(text.toStdString());
        if (!value) {
            MarkUnconverted(f.Edit, f.Item, true);
            QMessageBox::warning(this, windowTitle(),
                                 tr("変換できない文字がありました\n"
                                    "設定数値を確認してください！\n\n") +
                                     f.Label + tr("：「") + text + tr("」"),
                                 QMessageBox::Ok);
            // The operator corrects it where it stands; the other edits stay as typed.
            PCMain->setCurrentWidget(TSDirect);
            if (f.Edit) {
                f.Edit->setFocus();
                f.Edit->selectAll();
            } else {
                SGRev->setFocus();
                SGRev->setCurrentItem(f.Item);
            }
            return false;
        }
        *f.Value = *value;
    }
    // The single place where the set is replaced; every earlier return leaves ctx_.writePrm as it
    // was.
    ctx_.writePrm = p;
    return true;
}

void TSysSetForm::MarkUnconverted(QLineEdit* edit, QTableWidgetItem* item, bool marked) {
    SetMark(edit, item, marked, "unconverted", Qt::UserRole);
    Restyle(edit, item);
}

// Order of precedence: unconvertible (red) over differs from sensor (orange) over changed by read
// (yellow); with no mark the style is cleared. A style or brush is set only when it changes, which
// avoids needless itemChanged signals.
void TSysSetForm::Restyle(QLineEdit* edit, QTableWidgetItem* item) {
    QColor colour;
    if (HasMark(edit, item, "unconverted", Qt::UserRole))
        colour = QColor(255, 170, 170);
    else if (HasMark(edit, item, "differsFromSensor", kDiffersRole))
        colour = QColor(255, 200, 120);
    else if (HasMark(edit, item, "changedByRead", kChangedByReadRole))
        colour = QColor(255, 236, 150);
    // marking_ is saved and restored rather than reset to false, so a caller that raised it keeps
    // it raised.
    const bool was = marking_;
    marking_ = true; // a cell's new background is no edit of its value
    if (edit) {
        const QString style = colour.isValid()
                                  ? QStringLiteral("background-color: %1;").arg(colour.name())
                                  : QString();
        if (edit->styleSheet() != style) edit->setStyleSheet(style);
    } else if (item) {
        const QBrush brush = colour.isValid() ? QBrush(colour) : QBrush();
        if (item->background() != brush) item->setBackground(brush);
    }
    marking_ = was;
}

// Returns the edit for the ten keys with a field of their own and the table cell for the other P
// keys. An unknown key or any other key gives two nulls.
std::pair<QLineEdit*, QTableWidgetItem*> TSysSetForm::FieldOf(const std::string& key) {
    const std::pair<const char*, QLineEdit*> edits[] = {
        {"E01", EDifT0m},  {"E02", EAdjWS},  {"E03", EAdjDifT}, {"E04", EHeaterWatt},
        {"E16", EATDif1},  {"E17", EATDif2}, {"E12", EWDDif1},  {"E13", EWDDif2},
        {"P32", EStdVolt}, {"P41", EATRev}};
    for (const auto& [name, edit] : edits)
        if (key == name) return {edit, nullptr};
    // P01 to P20: the correction table, points in column 0 and amounts in column 1.
    const ParamKey* k = FindParamKey(key);
    if (!k || key[0] != 'P' || key == "P32" || key == "P41") return {nullptr, nullptr};
    // Example: "P07" gives n = 7, so column 0, row 4. "P08" gives column 1 of the same row, so
    // each row pairs a point with its amount.
    const int n = std::stoi(key.substr(1));
    return {nullptr, &Cell(SGRev, (n - 1) % 2, (n - 1) / 2 + 1)};
}

// --- Port ------------------------------------------------------------------------

// The program wires the link window and the exchange before this window is
// used; a window built alone (in a test) acts as if never connected.
TCommCtrlForm* TSysSetForm::Link() {
    // The global link window pointer, which may be null; every caller checks it.
    return CommCtrlForm;
}

void TSysSetForm::SetCollecting(bool collecting) {
    // The exchange flag is set only when an exchange exists, while the stopped state is recorded
    // in mySts in every case.
    if (ctx_.exchange) ctx_.exchange->Collecting = collecting;
    ctx_.mySts.CollectionStopped = !collecting;
}

void TSysSetForm::ConnectPort() {
    if (TCommCtrlForm* link = Link()) {
        // Port settings are reloaded before opening, so a change made in the setup dialog applies
        // to this connection.
        link->LoadPortSettings();
        link->OpenPort();
    }
    ShowPortButtons();
}

void TSysSetForm::ShowPortButtons() {
    // Checking one button of the exclusive group unchecks the other. Without a link, the closed
    // button is shown.
    const bool open = Link() && Link()->PortConnected();
    (open ? SBConnection : SBDisconnection)->setChecked(true);
}

void TSysSetForm::SBConnectionClick() {
    ShowStatus({});
    ConnectPort();
    // Collection is resumed even if the port failed to open. The comparison read itself is skipped
    // then, because StartSensorCompare checks the connection.
    SetCollecting(true);
    if (isVisible()) StartSensorCompare();
}

void TSysSetForm::SBDisconnectionClick() {
    // A running read is abandoned before the port closes, and the buttons it disabled are enabled
    // again.
    if (ReadRunning()) {
        // The read ends here: closing is the operator's word on polling, and
        // what it read so far stays out of the edit fields.
        sensorRead_->Abandon();
        TimSensorRead->stop();
        ShowReadRunning(false);
    }
    if (TCommCtrlForm* link = Link()) link->ClosePort();
    SetCollecting(false);
    ShowPortButtons();
    // The next sensor on this port may hold another set.
    ForgetSensorSet();
}

void TSysSetForm::BBComShowStdClick() {
    if (TCommCtrlForm* link = Link()) {
        link->show();
        link->raise();
    }
}

void TSysSetForm::BBComSetStdClick() {
    if (TCommCtrlForm* link = Link()) link->SetupRule();
}

// --- Serial number, files, send, OK and cancel ------------------------------------

void TSysSetForm::BBSNClearClick() {
    ESNum->clear();
}

void TSysSetForm::BBWriteClick() {
    ShowStatus({});
    // A read refuses the send with a message. EditsToParams then runs before the connection check,
    // so a valid set replaces writePrm even when the send is refused as not connected.
    if (ReadRunning()) {
        // The read owns the line until it ends; a write now would take its answers.
        QMessageBox::information(this, windowTitle(),
                                 tr("センサー読込中のため、送出できません。"
                                    "読込が終わってから実行してください"),
                                 QMessageBox::Ok);
        return;
    }
    if (!EditsToParams()) return;
    if (Link() && Link()->PortConnected()) {
        // Without a write window the click ends silently.
        if (!WriteForm) return;
        if (QWidget* main = MainFormWindow()) // centred on the main window
            WriteForm->move(main->geometry().center() - WriteForm->rect().center());
        const TDateTime before = LastWrite.At;
        WriteForm->exec();
        // What the sensor holds now: a verified write, what was written; a
        // write that went out unverified, unknown until read again.
        if (LastWrite.At != before) {
            sensorSet_.clear();
            if (LastWrite.Result == TWriteRecord::Outcome::Verified)
                for (const ParamKey& k : ParamKeys)
                    sensorSet_[k.Key] = *ParamField(LastWrite.Written, k.Key);
            ShowSensorComparison();
        }
    } else {
        QMessageBox::information(this, windowTitle(), tr("接続していないので、実行できません！"),
                                 QMessageBox::Ok);
    }
}

// Returns an empty string when the dialog is cancelled or nothing is selected. selectFile makes
// the dialog propose the same file next time.
QString TSysSetForm::AskFileName(QFileDialog* dialog) {
    // The dialog keeps its last name and folder and proposes them again.
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return {};
    dialog->selectFile(files.first());
    return files.first();
}

// The first line is translated in the "SetpointText" context. With three or more lines, the last
// line is split at ", " and each label is translated in the "CalibrationReport" context; middle
// lines pass unchanged. Example: "A\nB\nx, y" has "A", "x" and "y" translated and keeps "B".
QString TSysSetForm::SetpointMessage(const std::string& message) {
    QStringList lines = QString::fromStdString(message).split('\n');
    lines[0] = QCoreApplication::translate("SetpointText", lines[0].toUtf8().constData());
    if (lines.size() >= 3) {
        QStringList labels = lines.last().split(QStringLiteral(", "));
        for (QString& label : labels)
            label = QCoreApplication::translate("CalibrationReport", label.toUtf8().constData());
        lines.last() = labels.join(QStringLiteral(", "));
    }
    return lines.join('\n');
}

void TSysSetForm::ShowSaveError(const QString& message) {
    QMessageBox::critical(this, windowTitle(), message);
}

void TSysSetForm::BBSetpointSaveClick() {
    // The file name is asked for before conversion. Cancelling changes nothing, and a conversion
    // failure after choosing a name saves nothing.
    const QString name = AskFileName(SaveDlg);
    if (name.isEmpty()) return;
    ShowStatus({});
    if (!EditsToParams()) return;
    try {
        // Any std::exception from the save is shown, and the status line and title keep saying
        // nothing of this file.
        SaveSetpointFile(ctx_.writePrm, name.toStdString());
    } catch (const std::exception& e) {
        ShowSaveError(QString::fromUtf8(e.what()));
        return;
    }
    ShowSetpointFile(QCoreApplication::translate("SysSetForm", "保存しました: %1"), name);
}

// The status line says what was done with which file; the title names the
// file whose values the fields now hold.
void TSysSetForm::ShowSetpointFile(const QString& done, const QString& path) {
    // Only the file name goes into the status line and title; the full native path is in the
    // status tool tip.
    const QString file = QFileInfo(path).fileName();
    ShowStatus(done.arg(file));
    LStatus->setToolTip(QDir::toNativeSeparators(path));
    setWindowTitle(QStringLiteral("System Setting - ") + file);
}

void TSysSetForm::BBSetpointLoadClick() {
    const QString name = AskFileName(LoadDlg);
    if (name.isEmpty()) return;
    ShowStatus({});
    SetpointLoad load;
    try {
        // The chosen file is loaded into ctx_.writePrm itself, and on success the fields are
        // refilled from it.
        load = LoadChosenSetpointFile(ctx_.writePrm, name.toStdString());
    } catch (const SetpointFileError& e) {
        ShowSaveError(SetpointMessage(e.what()));
        return;
    }
    ParamsToEdits();
    ShowSetpointFile(QCoreApplication::translate("SysSetForm", "読み込みました: %1"), name);
    // The notice of defaulted fields comes after the fields and title show the file, so it
    // describes what is already displayed.
    if (!load.Defaulted.empty())
        QMessageBox::information(this, windowTitle(),
                                 SetpointMessage(DefaultedFieldsMessage(name.toStdString(), load)));
}

void TSysSetForm::BBOkClick() {
    // OK accepts only a fully convertible set. It then writes the base setpoint file, the one the
    // constructor loads, before closing.
    if (!EditsToParams()) return; // the window stays open for the correction
    try {
        SaveSetpointFile(ctx_.writePrm, BaseSetpointFile());
    } catch (const std::exception& e) {
        ShowSaveError(QString::fromUtf8(e.what()));
        return; // the window stays open
    }
    close();
}

void TSysSetForm::BBCancelClick() {
    // Nothing is converted. ctx_.writePrm keeps the last accepted or loaded set, and the next show
    // puts it back into the fields.
    close();
}

// --- Reading the sensor's parameter set ------------------------------------------

void TSysSetForm::BBSensorReadClick() {
    ShowStatus({});
    // An explicit read needs an exchange and an open port, and it is refused while the write
    // window is on screen. Both refusals are told to the operator.
    if (!ctx_.exchange || !Link() || !Link()->PortConnected()) {
        QMessageBox::information(this, windowTitle(), tr("接続していないので、実行できません！"),
                                 QMessageBox::Ok);
        return;
    }
    if (WriteForm && WriteForm->isVisible()) {
        QMessageBox::information(this, windowTitle(), tr("書込み中のため、読込できません"),
                                 QMessageBox::Ok);
        return;
    }
    ClearReadChanges();
    // true: the values read go into the fields, not only into the comparison.
    StartSensorRead(true);
}

void TSysSetForm::StartSensorCompare() {
    // The background comparison read gives up silently in every case where the explicit read would
    // show a message, and also while a read is already running.
    if (!ctx_.exchange || !Link() || !Link()->PortConnected() || ReadRunning()) return;
    if (WriteForm && WriteForm->isVisible()) return;
    StartSensorRead(false);
}

void TSysSetForm::StartSensorRead(bool intoFields) {
    // The reader is created once, bound to the exchange as it is at that moment, and reused by
    // every later read.
    if (!sensorRead_) sensorRead_ = std::make_unique<ParamReader>(*ctx_.exchange);
    readIntoFields_ = intoFields;
    if (intoFields) ShowStatus(QCoreApplication::translate("SysSetForm", "センサー読込中…"));
    LSensorCompare->setText(
        QCoreApplication::translate("SysSetForm", "センサーの設定を読んでいます…"));
    sensorRead_->Start();
    ShowReadRunning(true);
    TimSensorRead->start();
}

bool TSysSetForm::ReadRunning() const {
    return sensorRead_ && sensorRead_->Running();
}

void TSysSetForm::ShowReadRunning(bool running) {
    // No send while a read holds the line.
    for (QPushButton* b : {BBSensorRead, BBWrite, BitBtn6})
        b->setEnabled(!running);
}

void TSysSetForm::TimSensorReadTimer() {
    // A true Tick keeps the timer polling; the first false ends the read here.
    if (!sensorRead_ || sensorRead_->Tick()) return;
    TimSensorRead->stop();
    ShowReadRunning(false);
    // What the sensor holds now; a key it did not answer is not compared.
    if (!sensorRead_->Silent()) sensorSet_ = sensorRead_->Values();
    if (!readIntoFields_) {
        ShowSensorComparison();
        if (sensorRead_->Silent())
            LSensorCompare->setText(QCoreApplication::translate(
                "SysSetForm", "センサーの設定を読めませんでした（応答なし）"));
        return;
    }
    // ShowSensorValue returns true for each field whose text it changed, and each such field gets
    // a yellow mark. marking_ holds the comparison back until all values are in.
    int changed = 0;
    marking_ = true;
    for (const auto& [key, value] : sensorRead_->Values())
        changed += ShowSensorValue(key, value);
    marking_ = false;
    ShowSensorComparison();
    if (!sensorRead_->Silent()) {
        ShowStatus(changed
                       ? QCoreApplication::translate("SysSetForm",
                                                     "センサー読込完了: %1 項目の値が変わりました")
                             .arg(changed)
                       : QCoreApplication::translate("SysSetForm", "センサー読込完了: 変更なし"));
        // The fields now hold the sensor's set, not a file's.
        setWindowTitle(QStringLiteral("System Setting"));
    }
    // No answer gives a warning. Some keys missing gives a note listing them, whose fields keep
    // their old text. A complete read shows no box.
    if (sensorRead_->Silent()) {
        QMessageBox::warning(this, windowTitle(), tr("センサーから応答がありません"),
                             QMessageBox::Ok);
    } else if (!sensorRead_->Complete()) {
        QMessageBox::information(
            this, windowTitle(),
            tr("センサーから読めなかった項目があります（表示は前の値のままです）\n") +
                QString::fromStdString(JoinKeys(sensorRead_->Missing())),
            QMessageBox::Ok);
    }
}

void TSysSetForm::ShowSensorComparison() {
    // The edit fields' signals are connected before this label is built, so this can run while it
    // is still null, and then it does nothing.
    if (!LSensorCompare) return;
    int differing = 0;
    const bool known = !sensorSet_.empty();
    for (const ParamKey& k : ParamKeys) {
        const auto [edit, item] = FieldOf(k.Key);
        if (!edit && !item) continue;
        const auto held = sensorSet_.find(k.Key);
        // The field's current text is compared, not writePrm, so unsaved typing counts.
        const auto value = ParseFloat((edit ? edit->text() : item->text()).toStdString());
        // A text that is no number is marked when it is converted, not here.
        const bool differs =
            held != sensorSet_.end() && value && WouldChange(k.Key, *value, held->second);
        differing += differs;
        const bool was = HasMark(edit, item, "differsFromSensor", kDiffersRole);
        // The tool tip gives the sensor's value in the key's own format, or is empty when the
        // sensor's value for that key is unknown.
        const QString tip = held == sensorSet_.end()
                                ? QString()
                                : QCoreApplication::translate("SysSetForm", "センサーの値: %1")
                                      .arg(Formatted(k.Format, held->second));
        marking_ = true;
        if (edit && edit->toolTip() != tip) edit->setToolTip(tip);
        if (item && item->toolTip() != tip) item->setToolTip(tip);
        marking_ = false;
        // Only fields whose mark flips are restyled.
        if (was == differs) continue;
        SetMark(edit, item, differs, "differsFromSensor", kDiffersRole);
        Restyle(edit, item);
    }
    // While a read runs, the label keeps the read's progress text. The marks above are still
    // updated.
    if (ReadRunning()) return; // the line says a read is under way
    if (!known)
        LSensorCompare->clear();
    else if (differing)
        LSensorCompare->setText(
            QCoreApplication::translate("SysSetForm", "%1 項目の値がセンサーと異なります")
                .arg(differing));
    else
        LSensorCompare->setText(
            QCoreApplication::translate("SysSetForm", "すべての値がセンサーと一致しています"));
}

void TSysSetForm::ForgetSensorSet() {
    // Clearing the set removes every orange mark and tool tip and empties the summary line.
    sensorSet_.clear();
    ShowSensorComparison();
}

void TSysSetForm::CheckSerialFile() {
    // Guards against runs before the button exists during construction.
    if (!BBLoadSerialFile) return;
    const std::string serial = ESNum->text().trimmed().toStdString();
    offeredFile_.clear();
    // A serial containing characters that are not allowed in file names, or an empty serial,
    // offers nothing. The file searched for is dataDir + serial + ".qvr".
    if (!serial.empty() && serial.find_first_of("\\/:*?\"<>|") == std::string::npos) {
        const std::string path = ctx_.dataDir + serial + ".qvr";
        // The file is loaded into a copy, so checking it never touches ctx_.writePrm.
        TWritePrm file = ctx_.writePrm;
        try {
            if (FileExists(path)) {
                LoadSetpointFile(file, path);
                // Offered only while the fields hold other values than the file.
                bool same = true;
                for (const ParamKey& k : ParamKeys) {
                    const auto [edit, item] = FieldOf(k.Key);
                    const auto shown =
                        ParseFloat((edit ? edit->text() : item->text()).toStdString());
                    // same turns false at the first field that is not a number or that WouldChange
                    // finds different from the file's value, and it stays false.
                    same = same && shown && !WouldChange(k.Key, *shown, *ParamField(file, k.Key));
                }
                if (!same) offeredFile_ = path;
            }
        } catch (const std::exception&) {
            // A file that cannot be read is not offered.
        }
    }
    const QString name = QString::fromStdString(serial) + QStringLiteral(".qvr");
    // Text and tool tip are set even when the button stays hidden.
    BBLoadSerialFile->setText(tr("%1 を読み込む").arg(name));
    BBLoadSerialFile->setToolTip(
        tr("このシリアル番号の設定ファイル（キャリブレーションで保存）: %1")
            .arg(QDir::toNativeSeparators(QString::fromStdString(offeredFile_))));
    BBLoadSerialFile->setVisible(!offeredFile_.empty());
}

void TSysSetForm::BBLoadSerialFileClick() {
    ShowStatus({});
    if (offeredFile_.empty()) return;
    // The path is copied because ParamsToEdits reruns CheckSerialFile, which clears offeredFile_.
    const std::string path = offeredFile_;
    try {
        // LoadChosenSetpointFile is given the offered path only; the result it returns is not used
        // here, so defaulted fields are not reported as they are by BBSetpointLoadClick.
        LoadChosenSetpointFile(ctx_.writePrm, path);
    } catch (const SetpointFileError& e) {
        ShowSaveError(SetpointMessage(e.what()));
        return;
    }
    ParamsToEdits();
    ShowSetpointFile(QCoreApplication::translate("SysSetForm", "読み込みました: %1"),
                     QString::fromStdString(path));
}

void TSysSetForm::ShowStatus(const QString& text) {
    LStatus->setText(text);
    // An empty text stops the fade timer and drops the file tool tip. Any other text restarts the
    // ten-second fade.
    if (text.isEmpty()) {
        TimStatusFade->stop();
        LStatus->setToolTip({});
    } else {
        TimStatusFade->start();
    }
}

bool TSysSetForm::ShowSensorValue(const std::string& key, float value) {
    const ParamKey* k = FindParamKey(key);
    const auto [edit, item] = FieldOf(key);
    // A key with no parameter entry or no field is skipped and counts as unchanged.
    if (!k || (!edit && !item)) return false;
    const QString text = Formatted(k->Format, value);
    // The text is compared after formatting, so a value that formats to the text already shown
    // counts as unchanged.
    const bool changed = (edit ? edit->text() : item->text()) != text;
    if (edit)
        edit->setText(text);
    else
        item->setText(text);
    if (changed) MarkReadChange(edit, item, true);
    return changed;
}

// A field the last sensor read changed stands out until the next read or
// the next transfer of the set.
void TSysSetForm::MarkReadChange(QLineEdit* edit, QTableWidgetItem* item, bool marked) {
    SetMark(edit, item, marked, "changedByRead", kChangedByReadRole);
    Restyle(edit, item);
}

void TSysSetForm::ClearReadChanges() {
    // Only marked fields are restyled, which leaves the other fields' backgrounds and signals
    // alone.
    for (QLineEdit* e : {EDifT0m, EAdjWS, EAdjDifT, EHeaterWatt, EATDif1, EATDif2, EWDDif1, EWDDif2,
                         EStdVolt, EATRev})
        if (e->property("changedByRead").toBool()) MarkReadChange(e, nullptr, false);
    for (int r = 1; r < 11; ++r)
        for (int c = 0; c < 2; ++c)
            if (Cell(SGRev, c, r).data(kChangedByReadRole).toBool())
                MarkReadChange(nullptr, &Cell(SGRev, c, r), false);
}

} // namespace qvr

#include "moc_sys_set_form.cpp"
