/*
 * Builds a fixed-size dialog with six labelled combo boxes, one per port property, and provides
 * EditComPort to edit a port with it. Each combo is bound to the port and loads its current value.
 * On OK, every combo writes its value back inside a BeginUpdate/EndUpdate pair, and the outermost
 * EndUpdate then runs the port's SetupComPort. Any other dialog result leaves the port as it was.
 */
#include "serial/com_setup_frm.h"

#include "serial/custom_com_port.h"

#include <QGuiApplication>
#include <QScreen>

namespace qvr {

TComSetupFrm::TComSetupFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("ComSetupFrm");
    setWindowTitle("Setup");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(231, 216);

    GroupBox1 = new QGroupBox(" Settings ", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 215, 169);

    // These three arrays run in parallel: labels[i] describes properties[i], and row i is stored
    // in Label{i+1} and Combo{i+1}, so their order must agree.
    const char* labels[] = {"Port",      "Baud rate", "Data bits",
                            "Stop bits", "Parity",    "Flow control"};
    const TComProperty properties[] = {cpPort,     cpBaudRate, cpDataBits,
                                       cpStopBits, cpParity,   cpFlowControl};
    QLabel** labelSlots[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    TComComboBox** comboSlots[] = {&Combo1, &Combo2, &Combo3, &Combo4, &Combo5, &Combo6};
    for (int i = 0; i < 6; ++i) {
        // Rows are 24 pixels apart from y 22. The last row (i 5) sits at y 142, so its combo ends
        // at 163, inside the group box's height of 169.
        const int y = 22 + i * 24;
        QLabel* label = new QLabel(labels[i], GroupBox1);
        label->setObjectName(QString("Label%1").arg(i + 1));
        label->setGeometry(12, y + 3, 76, 16);
        TComComboBox* combo = new TComComboBox(GroupBox1);
        combo->setObjectName(QString("Combo%1").arg(i + 1));
        combo->setGeometry(92, y, 111, 21);
        combo->SetComProperty(properties[i]);
        // The buddy passes the label's keyboard mnemonic focus to its combo.
        label->setBuddy(combo);
        *labelSlots[i] = label;
        *comboSlots[i] = combo;
    }

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(40, 184, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(120, 184, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog is centred on the primary screen's available area, and keeps its default position
    // when there is no such screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool EditComPort(TCustomComPort& port) {
    TComSetupFrm dialog;
    // Every combo is bound to the port before UpdateSettings loads its shown value from that port.
    for (TComComboBox* list : dialog.Lists())
        list->SetComPort(&port);
    for (TComComboBox* list : dialog.Lists())
        list->UpdateSettings();
    // Cancel, closing the window or any other non-accepted result returns false, and nothing is
    // applied.
    if (dialog.exec() != QDialog::Accepted) return false;
    port.BeginUpdate();
    // If one ApplySettings throws, the remaining combos are skipped, but EndUpdate still runs so
    // the update count stays balanced before the exception goes on.
    try {
        for (TComComboBox* list : dialog.Lists())
            list->ApplySettings();
    } catch (...) {
        port.EndUpdate();
        throw;
    }
    port.EndUpdate();
    return true;
}

} // namespace qvr

#include "moc_com_setup_frm.cpp"
