/*
 * Compares a sensor's wind-speed readings with a tunnel reference speed that the operator types
 * in, one recorded point at a time. Each Tick feeds the current sample into collection_ and judges
 * the sample history into window_, and window_ decides whether the record button is enabled.
 * BBVerPointClick runs Tick again, then hands window_ and the typed reference to TakeVerPoint,
 * which adds to points_. After every change to points_ or settings_, ShowRun rebuilds the grid,
 * fit, verdict and both charts, while the edit handlers check, store and save settings_.
 * BBVerFinClick writes the log, a certificate when VerCertificateProblem finds nothing, and the
 * report.
 */
#include "settings/verify_tab.h"

#include "base/date_time.h"
#include "base/ini_file.h"
#include "base/number_text.h"
#include "base/text_file.h"
#include "core/calibration_steps.h"
#include "core/calibration_view.h"
#include "core/sample_validity.h"
#include "report/ver_certificate.h"
#include "report/verification_plot.h"
#include "ui/named.h"
#include "ui/plot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

namespace qvr {

namespace {

// Background for a steady reading window and for a passing verdict.
const QColor kSteady(160, 255, 160);
// Background while readings are still settling, and for a verdict that is neither passing nor
// failing.
const QColor kWaiting(255, 255, 128);
// Background of failing grid rows and of a verdict with failing points; kFailText is the text
// colour of those rows.
const QColor kFailing(255, 200, 200);
const QColor kFailText(200, 0, 0);

// Rounds through FixedDecimals, so a value that rounds to zero shows no minus sign: -0.0004 at 3
// decimals gives "0.000".
QString Fixed(double v, int decimals) {
    return QString::fromStdString(FixedDecimals(v, decimals));
}

// Set once a second: only a change touches the palette.
void Paint(QLabel* label, const QColor& colour) {
    if (label->palette().color(QPalette::Window) == colour) return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colour);
    label->setPalette(pal);
}

// Builds the status line from w.Result. afterPoint is true once a point exists, so that Filling
// counts down to the next point instead of to a full window.
QString StateText(const VerWindow& w, bool afterPoint) {
    switch (w.Result) {
    case VerWindow::State::Steady:
        return TVerifyTab::tr("定常　平均 %1 m/s　幅 %2 m/s（%3件）")
            .arg(Fixed(w.Mean, 3), Fixed(w.Max - w.Min, 3))
            .arg(w.Samples);
    // The span shown is Max minus Min of the window: readings from 5.00 to 5.12 show a span of
    // 0.120, which is compared with kVerSpanLimit.
    case VerWindow::State::Unsteady:
        return TVerifyTab::tr("変動中　幅 %1 m/s（%2 m/s未満で定常）")
            .arg(Fixed(w.Max - w.Min, 3), Fixed(kVerSpanLimit, 1));
    case VerWindow::State::Filling:
        // A point never shares a reading with another: the operator sees how
        // many more the next one needs.
        if (afterPoint)
            return TVerifyTab::tr("次の測定点まで新しい計測値があと%1件必要です")
                .arg(kVerWindow - w.Samples);
        // Before any point exists: with 3 readings collected, the text names kVerWindow and asks
        // for kVerWindow - 3 more.
        return TVerifyTab::tr("風速の計測値が%1件に達していません（あと%2件）")
            .arg(kVerWindow)
            .arg(kVerWindow - w.Samples);
    // Stale leaves the switch and shares the closing return, which says that no new readings
    // arrive.
    case VerWindow::State::Stale:
        break;
    }
    return TVerifyTab::tr("センサーから新しい計測値がありません");
}

// Looks the text up in the "CalibrationReport" translation context, which is where the verdict,
// fit-gap and certificate-problem texts from the report code are translated. A text with no
// translation comes back unchanged.
QString Translated(const std::string& text) {
    return QCoreApplication::translate("CalibrationReport", text.c_str());
}

// Adds at most one reason, in this order of priority: failing points, then too few points against
// range.MinPoints, then too few reference speeds spaced at least SpeedStep apart. With 2 failing
// points and also too few points, only the failing count is shown.
QString VerdictLine(const VerVerdict& v, const VerRange& range) {
    QString verdict = TVerifyTab::tr("判定：") + Translated(VerVerdictText(v));
    if (v.Failing > 0)
        verdict += TVerifyTab::tr("（%1点が許容差外）").arg(v.Failing);
    else if (!v.Enough)
        verdict += TVerifyTab::tr("（%1 / %2点）").arg(v.Points).arg(range.MinPoints);
    else if (!v.Spread)
        verdict += TVerifyTab::tr("（%3 m/s以上離れた基準風速 %1 / %2種類）")
                       .arg(v.Speeds)
                       .arg(range.MinSpeeds)
                       .arg(Fixed(range.SpeedStep, 2));
    return verdict;
}

// Without a defined fit, shows the reason it is missing. Without standard errors, shows only
// slope, offset and r. Otherwise it adds the ± errors and the residual standard deviation. Slope
// takes 4 decimals, offset 3 and r 6.
QString FitLabel(const VerFit& f) {
    if (!f.Defined) return TVerifyTab::tr("回帰：") + Translated(VerFitGapText(f.Gap));
    if (!f.StdErrorDefined)
        return TVerifyTab::tr("傾き %1　オフセット %2 m/s　r %3")
            .arg(Fixed(f.Slope, 4), Fixed(f.Offset, 3), Fixed(f.R, 6));
    return TVerifyTab::tr("傾き %1 ± %2　オフセット %3 ± %4 m/s　r %5　残差標準偏差 %6 m/s")
        .arg(Fixed(f.Slope, 4), Fixed(f.SlopeError, 4), Fixed(f.Offset, 3), Fixed(f.OffsetError, 3),
             Fixed(f.R, 6), Fixed(f.StdError, 3));
}

// Uses GeneralNumberText, so a stored setting shown in an edit reads back through ParseNumber as
// the same value: 12.5 shows as "12.5" and 1.5e-5 as "1.5E-5".
QString Number(double v) {
    return QString::fromStdString(GeneralNumberText(v));
}

} // namespace

// Loads settings_ first, then builds the widgets. ShowSettings, Tick and ShowRun run last because
// each of them writes into widgets that must already exist.
TVerifyTab::TVerifyTab(AppContext& context, Host host, QWidget* parent)
    : QWidget(parent), ctx_(context), host_(std::move(host)) {
    setObjectName("TabVerify");
    settings_ = LoadVerSettings(host_.SettingsFile);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PCVer = Named(new QTabWidget(this), "PCVer");
    PCVer->setDocumentMode(true);
    outer->addWidget(PCVer);
    auto* measure = new QWidget(PCVer);
    PCVer->addTab(measure, TVerifyTab::tr("測定"));
    // BuildCertificatePage parents its page to PCVer, so PCVer has to be created before this call.
    PCVer->addTab(BuildCertificatePage(), TVerifyTab::tr("証明書の記載事項"));

    auto* column = new QVBoxLayout(measure);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);

    auto* take = new QHBoxLayout();
    take->addWidget(new QLabel(TVerifyTab::tr("基準風速"), measure));
    EVerRef = Named(new QLineEdit(measure), "EVerRef");
    EVerRef->setMaximumWidth(60);
    EVerRef->setToolTip(TVerifyTab::tr("風洞の基準風速計の値 (m/s)"));
    take->addWidget(EVerRef);
    take->addWidget(new QLabel(QStringLiteral("m/s ±"), measure));
    EVerRefUnc = Named(new QLineEdit(measure), "EVerRefUnc");
    EVerRefUnc->setMaximumWidth(45);
    EVerRefUnc->setToolTip(
        TVerifyTab::tr("基準風速計の拡張不確かさ (k=2)：その校正証明書に記載の値"));
    take->addWidget(EVerRefUnc);
    CBVerRefUncUnit = Named(new QComboBox(measure), "CBVerRefUncUnit");
    CBVerRefUncUnit->addItems({QStringLiteral("m/s"), QStringLiteral("%")});
    CBVerRefUncUnit->setToolTip(TVerifyTab::tr("m/s、または読値の %"));
    take->addWidget(CBVerRefUncUnit);
    BBVerPoint = Named(new QPushButton(TVerifyTab::tr("測定点記録"), measure), "BBVerPoint");
    BBVerPoint->setAutoDefault(false);
    // Stays disabled until a Tick finds window_ steady.
    BBVerPoint->setEnabled(false);
    take->addWidget(BBVerPoint);
    take->addStretch(1);
    column->addLayout(take);
    PVerState = Named(new QLabel(measure), "PVerState");
    // Without an auto-filled background, the Window colour that Paint sets would not show.
    PVerState->setAutoFillBackground(true);
    PVerState->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    column->addWidget(PVerState);

    // Rows numbered by the grid itself, as the report and the log number them.
    SGVer = Named(new QTableWidget(0, 11, measure), "SGVer");
    // These eleven headings must match the cells array and the loop bound of 11 in ShowRun.
    SGVer->setHorizontalHeaderLabels(
        {TVerifyTab::tr("時刻"), TVerifyTab::tr("基準\n風速"), TVerifyTab::tr("平均"),
         TVerifyTab::tr("標準\n偏差"), TVerifyTab::tr("最大"), TVerifyTab::tr("最小"),
         TVerifyTab::tr("件数"), TVerifyTab::tr("偏差"), TVerifyTab::tr("偏差率\n(%)"),
         TVerifyTab::tr("拡張不確\nかさ(k=2)"), TVerifyTab::tr("判定")});
    // Eleven columns in the settings window's width: a size smaller than the tab's.
    QFont gridFont = SGVer->font();
    gridFont.setPointSizeF(gridFont.pointSizeF() * 0.9);
    SGVer->setFont(gridFont);
    SGVer->horizontalHeader()->setFont(gridFont);
    // Row height follows the reduced font, with 6 pixels added, so rows shrink along with the
    // text.
    SGVer->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 6);
    // The grid is display only: ShowRun rebuilds every cell from points_.
    SGVer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection makes selectedRows in BBVerDelClick return the rows that were picked.
    SGVer->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGVer->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SGVer->setMinimumHeight(120);
    column->addWidget(SGVer, 1);

    auto* edit = new QHBoxLayout();
    BBVerDel = Named(new QPushButton(TVerifyTab::tr("選択した点を削除"), measure), "BBVerDel");
    BBVerDel->setAutoDefault(false);
    edit->addWidget(BBVerDel);
    edit->addStretch(1);
    edit->addWidget(new QLabel(TVerifyTab::tr("許容差 ±("), measure));
    EVerTolA = Named(new QLineEdit(measure), "EVerTolA");
    EVerTolA->setMaximumWidth(45);
    edit->addWidget(EVerTolA);
    edit->addWidget(new QLabel(QStringLiteral("m/s +"), measure));
    EVerTolB = Named(new QLineEdit(measure), "EVerTolB");
    EVerTolB->setMaximumWidth(45);
    edit->addWidget(EVerTolB);
    edit->addWidget(new QLabel(TVerifyTab::tr("% × 基準風速)"), measure));
    column->addLayout(edit);

    PVerFit = Named(new QLabel(measure), "PVerFit");
    PVerFit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PVerFit->setWordWrap(true);
    column->addWidget(PVerFit);
    auto* verdict = new QHBoxLayout();
    PVerVerdict = Named(new QLabel(measure), "PVerVerdict");
    PVerVerdict->setAutoFillBackground(true);
    PVerVerdict->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont big = PVerVerdict->font();
    big.setBold(true);
    PVerVerdict->setFont(big);
    verdict->addWidget(PVerVerdict, 1);
    BBVerFin = Named(new QPushButton(TVerifyTab::tr("検証完了"), measure), "BBVerFin");
    BBVerFin->setAutoDefault(false);
    BBVerFin->setToolTip(
        TVerifyTab::tr("測定点と回帰をログ、レポートとデジタル証明書に書き出します"));
    verdict->addWidget(BBVerFin);
    column->addLayout(verdict);

    auto* charts = new QHBoxLayout();
    PVerChart = Named(new QCustomPlot(measure), "PVerChart");
    PVerDevChart = Named(new QCustomPlot(measure), "PVerDevChart");
    for (QCustomPlot* chart : {PVerChart, PVerDevChart}) {
        chart->setMinimumHeight(170);
        charts->addWidget(chart, 1);
    }
    column->addLayout(charts, 1);
    LVerFile = Named(new QLabel(measure), "LVerFile");
    LVerFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LVerFile->setWordWrap(true);
    column->addWidget(LVerFile);

    connect(BBVerPoint, &QPushButton::clicked, this, &TVerifyTab::BBVerPointClick);
    connect(BBVerDel, &QPushButton::clicked, this, &TVerifyTab::BBVerDelClick);
    connect(BBVerFin, &QPushButton::clicked, this, &TVerifyTab::BBVerFinClick);
    // editingFinished fires on Return or loss of focus, not on setText. ShowSettings therefore
    // refills the edits without calling these handlers again.
    connect(EVerTolA, &QLineEdit::editingFinished, this, &TVerifyTab::ToleranceEdited);
    connect(EVerTolB, &QLineEdit::editingFinished, this, &TVerifyTab::ToleranceEdited);
    connect(EVerRefUnc, &QLineEdit::editingFinished, this, &TVerifyTab::RefUncertaintyEdited);
    // activated is emitted only when the user chooses an item, so setCurrentIndex in ShowSettings
    // does not re-enter RefUncertaintyEdited.
    connect(CBVerRefUncUnit, &QComboBox::activated, this, &TVerifyTab::RefUncertaintyEdited);
    ShowSettings();
    Tick();
    ShowRun();
}

// Builds the certificate fields from a table. Each entry holds the address of a member edit
// pointer, its object name, label and tooltip. The loop stores each new edit through that address,
// puts label and edit in columns 0 and 1, and connects every edit to LabEdited.
QWidget* TVerifyTab::BuildCertificatePage() {
    auto* page = new QWidget(PCVer);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    const struct {
        QLineEdit** edit;
        const char* name;
        QString label;
        QString tip;
    } fields[] = {
        {&EVerLabName, "EVerLabName", TVerifyTab::tr("校正機関名 *"), {}},
        {&EVerLabAddress, "EVerLabAddress", TVerifyTab::tr("校正機関の所在地"), {}},
        {&EVerCustomer, "EVerCustomer", TVerifyTab::tr("依頼者名 *"), {}},
        {&EVerCustomerRef, "EVerCustomerRef", TVerifyTab::tr("依頼者の参照番号"),
         TVerifyTab::tr("注文番号など、依頼者が指定した番号")},
        {&EVerProcedure, "EVerProcedure", TVerifyTab::tr("手順"),
         TVerifyTab::tr("空欄のときは「QVR Monitor 検証」")},
        {&EVerTunnel, "EVerTunnel", TVerifyTab::tr("風洞の識別名 *"), {}},
        {&EVerMountDiameter, "EVerMountDiameter", TVerifyTab::tr("取付管の直径 (mm) *"), {}},
        {&EVerMaker, "EVerMaker", TVerifyTab::tr("センサーの製造者"),
         TVerifyTab::tr("空欄のときは「不明」")},
    };
    int row = 0;
    for (const auto& f : fields) {
        *f.edit = Named(new QLineEdit(page), f.name);
        (*f.edit)->setToolTip(f.tip);
        grid->addWidget(new QLabel(f.label, page), row, 0);
        grid->addWidget(*f.edit, row, 1);
        connect(*f.edit, &QLineEdit::editingFinished, this, &TVerifyTab::LabEdited);
        ++row;
    }
    auto* note = new QLabel(
        TVerifyTab::tr("* の項目は、「検証完了」でデジタル証明書 (シリアル番号_VER.json) "
                       "を書き出すのに必要です。内容は BaseSetpoint.ini に保存されます。"),
        page);
    note->setWordWrap(true);
    // The note spans both columns below the last field. The stretch on the empty row after it
    // keeps the fields at the top.
    grid->addWidget(note, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// Observes the current sample, then works out how far back the window may reach, judges the
// window, and updates the label, its colour and the record button.
void TVerifyTab::Tick() {
    const TDateTime now = ctx_.clock.Now();
    const TSampleRec& current = ctx_.currentSample;
    // When host_.SerialNo is empty, an empty serial is passed.
    collection_.Observe(current, host_.SerialNo ? host_.SerialNo() : std::string(),
                        ctx_.mySts.FastMode, now);
    // Recomputed on every call from the newest reading of each point, so deleting the latest point
    // lets older readings count again. With no points, After stays 0.
    collection_.After = 0;
    for (const VerPoint& p : points_)
        collection_.After = std::max(collection_.After, p.Newest);
    // Model and firmware are updated only from a valid sample that sent the field with a positive
    // value, so a sample without it keeps the last text. 19.1 becomes "19.10".
    if (current.Valid && (current.Sent & FieldBit(SampleField::ModelNo)) && current.ModelNo > 0)
        model_ = FormatFloat("%1.2f", current.ModelNo);
    if (current.Valid && (current.Sent & FieldBit(SampleField::Version)) && current.Version > 0)
        firmware_ = FormatFloat("%1.2f", current.Version);
    window_ = JudgeVerWindow(ctx_.sampleHistory, collection_, now);
    const QString text = StateText(window_, collection_.After > 0);
    // Setting the text only when it changes avoids relaying out the label on every tick.
    if (PVerState->text() != text) PVerState->setText(text);
    Paint(PVerState, window_.Steady() ? kSteady : kWaiting);
    BBVerPoint->setEnabled(window_.Steady());
}

// The warning carries the top-level window's title. Focus then returns to the field to correct, if
// one is given.
void TVerifyTab::Warn(const QString& text, QWidget* focus) {
    QMessageBox::warning(this, window()->windowTitle(), text);
    if (focus) focus->setFocus();
}

void TVerifyTab::BBVerPointClick() {
    // The readings as they are at the press, not as the last tick saw them.
    Tick();
    // Text that does not parse gives no value. At the take it becomes -1, which goes to
    // TakeVerPoint as the reference.
    const auto reference = ParseNumber(EVerRef->text().toStdString());
    // The slip check runs only with a parsed reference and a steady window, against the last
    // point's reference and the current mean.
    if (reference && window_.Steady() &&
        VerLikelySlip(points_, *reference, window_.Mean, settings_.Tolerance)) {
        const QString question =
            TVerifyTab::tr("基準風速が前の測定点（%1 m/s）から変わっていませんが、センサーは "
                           "%2 m/s を示しています。このまま記録しますか？")
                .arg(Fixed(points_.back().Reference, 3), Fixed(window_.Mean, 3));
        // No is the default button, so pressing Enter records nothing. On No, the reference is
        // selected for retyping.
        if (QMessageBox::question(this, window()->windowTitle(), question,
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) != QMessageBox::Yes) {
            EVerRef->setFocus();
            EVerRef->selectAll();
            return;
        }
        Tick(); // the readings may have moved on while the question stood
    }
    // Every outcome other than Taken warns and returns before the redraw.
    switch (TakeVerPoint(points_, window_, reference.value_or(-1), ctx_.clock.Now())) {
    case VerTake::Taken:
        break;
    case VerTake::BadReference:
        return Warn(TVerifyTab::tr("基準風速を 0 から 100 m/s の数値で入力してください"), EVerRef);
    case VerTake::NotSteady:
        return Warn(TVerifyTab::tr("風速が定常でないため、測定点を記録できません（%1）")
                        .arg(StateText(window_, collection_.After > 0)));
    case VerTake::SameData:
        return Warn(
            TVerifyTab::tr("前の測定点と同じ計測値です。新しい計測値が揃うまで待ってください"));
    }
    Tick(); // the next point needs readings newer than this one
    ShowRun();
    // Brings the new last row into view.
    SGVer->scrollToBottom();
}

// Deletes the selected rows, or the current row when nothing is selected. Erasing runs from the
// highest row down: for rows {1,3}, erasing 1 first would move the old row 3 to index 2 and erase
// the wrong point. Rows beyond points_ are skipped.
void TVerifyTab::BBVerDelClick() {
    std::set<int> rows;
    for (const QModelIndex& index : SGVer->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty() && SGVer->currentRow() >= 0) rows.insert(SGVer->currentRow());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < static_cast<int>(points_.size())) points_.erase(points_.begin() + *it);
    ShowRun();
}

// A failed save is reported, but settings_ keeps the new values for the rest of the run.
void TVerifyTab::SaveSettings() {
    try {
        SaveVerSettings(host_.SettingsFile, settings_);
    } catch (const IniFileError& e) {
        QMessageBox::critical(
            this, window()->windowTitle(),
            TVerifyTab::tr("検証の設定を保存できません（この実行中は有効です）\n") +
                QString::fromUtf8(e.what()));
    }
}

// Parses both tolerance parts. B is typed in percent and stored as a fraction, so 2 becomes 0.02.
// Values that match the stored ones return early, so a loss of focus without a change neither
// redraws nor saves. ShowRun runs before SaveSettings, so the verdicts follow the new tolerance
// even when saving fails.
void TVerifyTab::ToleranceEdited() {
    const auto a = ParseNumber(EVerTolA->text().toStdString());
    const auto b = ParseNumber(EVerTolB->text().toStdString());
    if (!a || !b || !VerToleranceAllowed(*a, *b)) {
        // A gets the focus when it is unparsable or fails even with B as 0; otherwise B does.
        // ShowSettings then puts the stored values back.
        QLineEdit* bad = !a || !VerToleranceAllowed(*a, 0) ? EVerTolA : EVerTolB;
        ShowSettings();
        return Warn(
            TVerifyTab::tr("許容差は A を 0〜10 m/s、B を 0〜100 % の数値で入力してください"), bad);
    }
    const VerTolerance typed{*a, *b / 100.0};
    if (typed.A == settings_.Tolerance.A && typed.B == settings_.Tolerance.B) return;
    settings_.Tolerance = typed;
    ShowRun();
    SaveSettings();
}

// Index 1 of the unit box is "%". An empty field counts as 0. Changing only the unit also updates,
// redraws and saves.
void TVerifyTab::RefUncertaintyEdited() {
    const bool percent = CBVerRefUncUnit->currentIndex() == 1;
    const QString text = EVerRefUnc->text().trimmed();
    const auto v = text.isEmpty() ? std::optional<double>(0.0) : ParseNumber(text.toStdString());
    if (!v || !VerRefUncertaintyAllowed(*v, percent)) {
        ShowSettings();
        return Warn(
            TVerifyTab::tr("基準器の不確かさは 0〜10 m/s または 0〜100 % の数値で入力してください"),
            EVerRefUnc);
    }
    if (*v == settings_.RefUnc.Value && percent == settings_.RefUnc.Percent) return;
    settings_.RefUnc = {*v, percent};
    ShowRun();
    SaveSettings();
}

// Gathers the trimmed texts in VerLab's field order and saves only when some field differs. No
// redraw follows, because ShowRun does not use the lab fields.
void TVerifyTab::LabEdited() {
    const VerLab typed{EVerLabName->text().trimmed().toStdString(),
                       EVerLabAddress->text().trimmed().toStdString(),
                       EVerCustomer->text().trimmed().toStdString(),
                       EVerCustomerRef->text().trimmed().toStdString(),
                       EVerProcedure->text().trimmed().toStdString(),
                       EVerTunnel->text().trimmed().toStdString(),
                       EVerMountDiameter->text().trimmed().toStdString(),
                       EVerMaker->text().trimmed().toStdString()};
    const VerLab& kept = settings_.Lab;
    if (typed.LabName == kept.LabName && typed.LabAddress == kept.LabAddress &&
        typed.Customer == kept.Customer && typed.CustomerRef == kept.CustomerRef &&
        typed.Procedure == kept.Procedure && typed.Tunnel == kept.Tunnel &&
        typed.MountDiameter == kept.MountDiameter && typed.Maker == kept.Maker)
        return;
    settings_.Lab = typed;
    SaveSettings();
}

// Writes settings_ into the edits, B converted back to percent (0.02 shows as "2"). It is also
// used to undo a rejected entry.
void TVerifyTab::ShowSettings() {
    EVerTolA->setText(Number(settings_.Tolerance.A));
    EVerTolB->setText(Number(settings_.Tolerance.B * 100.0));
    EVerRefUnc->setText(Number(settings_.RefUnc.Value));
    CBVerRefUncUnit->setCurrentIndex(settings_.RefUnc.Percent ? 1 : 0);
    const VerLab& lab = settings_.Lab;
    const std::pair<QLineEdit*, const std::string*> texts[] = {
        {EVerLabName, &lab.LabName},
        {EVerLabAddress, &lab.LabAddress},
        {EVerCustomer, &lab.Customer},
        {EVerCustomerRef, &lab.CustomerRef},
        {EVerProcedure, &lab.Procedure},
        {EVerTunnel, &lab.Tunnel},
        {EVerMountDiameter, &lab.MountDiameter},
        {EVerMaker, &lab.Maker}};
    for (const auto& [edit, value] : texts)
        edit->setText(QString::fromStdString(*value));
}

// Resizes the grid to points_ and replaces every cell with a new item, so a deletion or a
// tolerance change recolours every row. Each point is judged against the current tolerance. The
// percent column shows a dash when VerPercentDefined is false, and the uncertainty column uses the
// current reference uncertainty.
void TVerifyTab::ShowRun() {
    SGVer->setRowCount(static_cast<int>(points_.size()));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const VerPoint& p = points_[i];
        const bool pass = VerPointPasses(p, settings_.Tolerance);
        const QString cells[] = {
            QString::fromStdString(FormatDateTime("hh:nn:ss", p.Time)),
            Fixed(p.Reference, 3),
            Fixed(p.Mean, 3),
            Fixed(p.StdDev, 3),
            Fixed(p.Max, 3),
            Fixed(p.Min, 3),
            QString::number(p.Samples),
            Fixed(p.Deviation(), 3),
            VerPercentDefined(p) ? Fixed(VerPercent(p), 2) : TVerifyTab::tr("—"),
            QStringLiteral("± ") + Fixed(VerPointUncertainty(p, settings_.RefUnc).Expanded, 3),
            pass ? TVerifyTab::tr("合格") : TVerifyTab::tr("不合格")};
        for (int c = 0; c < 11; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 1 to 9 hold numbers and are right-aligned; the time and verdict columns are
            // left-aligned.
            item->setTextAlignment(c >= 1 && c <= 9 ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
            if (!pass) {
                item->setBackground(kFailing);
                item->setForeground(kFailText);
            }
            SGVer->setItem(static_cast<int>(i), c, item);
        }
    }
    // Fit and verdict are recomputed from all points. The verdict colour is the steady colour on a
    // pass, the failing colour when any point fails, and the waiting colour otherwise.
    const VerFit fit = FitVerification(points_);
    PVerFit->setText(FitLabel(fit));
    const VerVerdict v = JudgeVerification(points_, settings_.Tolerance, settings_.Range);
    PVerVerdict->setText(VerdictLine(v, settings_.Range));
    Paint(PVerVerdict, v.Pass ? kSteady : v.Failing > 0 ? kFailing : kWaiting);
    // Delete and finish both need at least one point.
    BBVerDel->setEnabled(!points_.empty());
    BBVerFin->setEnabled(!points_.empty());

    PlotVerificationLine(*PVerChart, points_, fit, font());
    PlotVerificationDeviation(*PVerDevChart, points_, settings_.Tolerance, font());
    // A queued replot waits for the event loop, so repeated ShowRun calls draw each chart once.
    PVerChart->replot(QCustomPlot::rpQueuedReplot);
    PVerDevChart->replot(QCustomPlot::rpQueuedReplot);
}

// Checks for points and a valid serial, then saves any lab text still being edited. The serial
// names the files: "A12" gives "A12_VER.csv" and "A12_VER.json" in ctx_.dataDir.
void TVerifyTab::BBVerFinClick() {
    if (points_.empty()) return Warn(TVerifyTab::tr("測定点がありません"));
    const std::string serial = host_.SerialNo();
    if (const std::string problem = SerialNumberProblem(serial); !problem.empty())
        return Warn(QString::fromStdString(problem));
    LabEdited(); // a text still in its edit counts
    const TDateTime now = ctx_.clock.Now();
    const std::string logName = serial + "_VER.csv";
    const std::string logPath = ctx_.dataDir + logName;
    const std::string certificateName = serial + "_VER.json";
    const VerCertificateInput certificate{serial, model_, firmware_, settings_, points_, now};
    // Computed before any write. The log is always written, and the certificate only when there is
    // no problem; otherwise the reason is shown instead of its path.
    const std::string problem = VerCertificateProblem(certificate);
    QString shown;
    try {
        WriteVerLog(logPath, points_, settings_, now);
        shown = TVerifyTab::tr("ログ: ") + QString::fromStdString(logPath);
        if (problem.empty()) {
            WriteVerCertificate(ctx_.dataDir + certificateName, certificate);
            shown += TVerifyTab::tr("\n証明書: ") +
                     QString::fromStdString(ctx_.dataDir + certificateName);
        } else {
            shown += TVerifyTab::tr("\n証明書は書き出していません：") + Translated(problem);
        }
        // The report gets the certificate's name only when the certificate was written; otherwise
        // it gets an empty name.
        const std::string report = host_.WriteReport(
            {points_, settings_, now, logName, problem.empty() ? certificateName : std::string()});
        shown += TVerifyTab::tr("\nレポート: ") + QString::fromStdString(report);
    } catch (const TextFileError& e) {
        // The points stay on screen for another try.
        LVerFile->setText(shown);
        QMessageBox::critical(this, window()->windowTitle(), QString::fromUtf8(e.what()));
        return;
    }
    LVerFile->setText(shown);
}

} // namespace qvr

#include "moc_verify_tab.cpp"
