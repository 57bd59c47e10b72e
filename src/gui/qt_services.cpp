/*
 * Carries out the program's requests to the desktop through Qt: message boxes, notices, file,
 * font, colour and folder dialogs, popup and window menus, window moves, the clipboard, the
 * pointer and tool tips. A request arrives as a ui structure, its values are converted to Qt's on
 * the way in, and the answer is returned or written back into the same request. FileDialog lists
 * its dialog in openDialogs_ while its event loop runs, which is how RaiseFileDialog and
 * CloseFileDialogs, called from events in that loop, find it. Notices outlive the call that shows
 * them, so they are tracked by guarded pointers that turn null once the box is gone.
 */
#include "gui/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QFontDialog>
#include <QInputDialog>
#include <QSpacerItem>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolTip>
#include <QWhatsThis>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "gui/convert.h"
#include "gui/view.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace gui {

// An open modal widget comes first, so that a further dialog stacks above it and is not blocked
// behind it. Next is the top-level window holding the program's active form, since a form's own
// widget may lie inside another window. The last resort, Qt's active window, can be null, and the
// dialog then has no parent.
QWidget* QtServices::DialogParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (ui::Form* f = ui::ActiveWindow())
        if (QWidget* w = View::Instance().WindowOf(*f)) return w->window();
    return QApplication::activeWindow();
}

QString BoxText(const std::string& prompt) {
    QString t = Q(prompt);
    // The pair must go first: replacing the lone '\r' before it would turn each "\r\n" into two
    // line breaks.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

// The filter is a list of description and pattern pairs split by '|'. For example "Text
// (*.txt)|*.txt|All|*.*" gives "Text (*.txt)" and "All (*)": the first already ends with its
// patterns, the second has them added. A last part without a partner is dropped, and an empty
// filter gives an empty list.
QStringList ToNameFilters(const std::string& filter) {
    QStringList parts = Q(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // The all-files pattern of the program's filters: here a name needs
        // no dot, and "*.*" would hide the files that have none.
        QStringList each = patterns.split(' ', Qt::SkipEmptyParts);
        for (QString& p : each)
            if (p == "*.*") p = "*";
        patterns = each.join(' ');
        QString shown = "(" + patterns.simplified() + ")";
        // A description that already names its patterns keeps its own words.
        out << (parts[i].trimmed().endsWith(shown) ? parts[i].trimmed() : parts[i] + " " + shown);
    }
    return out;
}

namespace {

// A box's frame, title, text and icon as the program gave them. A box
// offers no minimise or maximise button, and is as wide as its title needs
// for the window manager to show it whole.
void Describe(QMessageBox& mb, const ui::MessageBoxRequest& box) {
    mb.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    mb.setWindowTitle(TitleBarText(box.title));
    // Without this Qt guesses the format, and a prompt that looks like markup would be rendered
    // instead of shown as written.
    mb.setTextFormat(Qt::PlainText);
    mb.setText(BoxText(box.prompt));
    switch (box.Icon()) {
        case ui::vbCritical: mb.setIcon(QMessageBox::Critical); break;
        case ui::vbQuestion: mb.setIcon(QMessageBox::Question); break;
        case ui::vbExclamation: mb.setIcon(QMessageBox::Warning); break;
        case ui::vbInformation: mb.setIcon(QMessageBox::Information); break;
        default: mb.setIcon(QMessageBox::NoIcon); break;
    }
}

// Room in the box for its title, once its buttons are in.
void WideEnoughForTitle(QMessageBox& mb) {
    // A message box takes its size from its layout, so the width is forced by an empty row
    // spanning all columns. The margins are already part of the box: a title needing 300 pixels
    // with margins of 10 on each side asks for a spacer of 280. The layout owns the spacer.
    if (auto* grid = qobject_cast<QGridLayout*>(mb.layout())) {
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(TitleBarWidth(mb.windowTitle()) - m.left() - m.right(), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

// Returns at once, leaving the box up beside the program's windows. Both sides of the comparison
// go through TitleBarText and BoxText, because the open box holds the converted strings and not
// the ones in the request.
void QtServices::ShowNotice(const ui::MessageBoxRequest& box) {
    // The same notice again brings the one still up forward, rather than
    // piling up boxes the user must close one by one.
    for (const QPointer<QMessageBox>& up : notices_)
        if (up && up->windowTitle() == TitleBarText(box.title) && up->text() == BoxText(box.prompt)) {
            up->raise();
            up->activateWindow();
            return;
        }
    auto* mb = new QMessageBox(DialogParent());
    mb->setObjectName("notice");
    // Nothing else deletes the box: closing it does, and its entry in notices_ then reads as null.
    mb->setAttribute(Qt::WA_DeleteOnClose);
    mb->setWindowModality(Qt::NonModal);
    Describe(*mb, box);
    mb->setStandardButtons(QMessageBox::Ok);
    mb->setEscapeButton(QMessageBox::Ok);
    WideEnoughForTitle(*mb);
    // Entries of boxes closed since the last notice are dropped here, so the list does not grow
    // with each one shown.
    notices_.erase(std::remove(notices_.begin(), notices_.end(), nullptr), notices_.end());
    notices_.emplace_back(mb);
    mb->show();
    mb->raise();
    mb->activateWindow();
}

// Blocks until the box is answered. buttons[i] belongs to answers[i], and that shared index turns
// the clicked button back into the program's answer, so the two lists must be filled in step.
// Answers() has to give at least one entry, as buttons[def] and answers.back() both count on it.
int QtServices::MsgBox(const ui::MessageBoxRequest& box) {
    QMessageBox mb(DialogParent());
    Describe(mb, box);
    std::vector<int> answers = box.Answers();
    std::vector<QAbstractButton*> buttons;
    for (int a : answers) {
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (a) {
            case ui::vbCancel: sb = QMessageBox::Cancel; break;
            case ui::vbAbort: sb = QMessageBox::Abort; break;
            case ui::vbRetry: sb = QMessageBox::Retry; break;
            case ui::vbIgnore: sb = QMessageBox::Ignore; break;
            case ui::vbYes: sb = QMessageBox::Yes; break;
            case ui::vbNo: sb = QMessageBox::No; break;
            default: sb = QMessageBox::Ok; break;
        }
        buttons.push_back(mb.addButton(sb));
    }
    // An index past the last button, such as 2 on a box with two, falls back to the first; a
    // negative one becomes huge in the cast and does the same.
    std::size_t def = static_cast<std::size_t>(box.DefaultButton());
    if (def >= buttons.size()) def = 0;
    // The cast holds because addButton with a standard button creates a QPushButton.
    mb.setDefaultButton(static_cast<QPushButton*>(buttons[def]));
    // Esc answers Cancel where the box has it, and OK on a box with OK only;
    // a Yes/No box cannot be escaped.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == ui::vbCancel || (answers.size() == 1 && answers[i] == ui::vbOK))
            mb.setEscapeButton(buttons[i]);
    WideEnoughForTitle(mb);
    mb.setWindowModality(box.SystemModal() ? Qt::ApplicationModal : Qt::ApplicationModal);
    // Set before exec, since changing the flags of a window already on screen hides it.
    if (box.flags & ui::vbMsgBoxSetForeground) mb.setWindowFlag(Qt::WindowStaysOnTopHint);
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return answers[i];
    // Closed without a button: as its escape answer.
    for (int a : answers)
        if (a == ui::vbCancel) return a;
    // With no Cancel among them, the last answer listed stands for closing the box, which on a box
    // with a single button is that button.
    return answers.back();
}

// No value means the user cancelled, while an accepted empty field comes back as an empty string;
// callers can tell the two apart.
std::optional<std::string> QtServices::InputBox(const ui::InputBoxRequest& box) {
    QInputDialog d(DialogParent());
    const QString title = TitleBarText(box.title);
    d.setWindowTitle(title);
    d.setMinimumWidth(TitleBarWidth(title));
    d.setLabelText(BoxText(box.prompt));
    d.setTextValue(Q(box.defaultText));
    // The place is used only when both coordinates are zero or more; otherwise Qt positions the
    // dialog.
    if (box.x >= 0 && box.y >= 0) d.move(ToPx(box.x), ToPx(box.y));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return S(d.textValue());
}

// Blocks until the dialog closes, even when it is modeless. The request is both input and output:
// chosenPath and filterIndex are written only on acceptance, so after a cancel they keep what the
// caller put there.
bool QtServices::FileDialog(ui::FileDialogRequest& req) {
    // A modeless dialog has no parent: the program's windows stay usable
    // beside it, as beside any other window.
    QFileDialog d(req.modeless ? nullptr : DialogParent(), Q(req.title), Q(req.initDir));
    // The program's own dialog (a band, folder tracking) is Qt's, whose
    // layout and signals it needs; the others follow the platform.
    const bool own = !req.band.empty() || req.modeless || req.folderShown;
    // Set ahead of the other properties, as Qt asks for this option. The band below also depends
    // on it, since only Qt's own dialog has a layout to add the label to.
    d.setOption(QFileDialog::DontUseNativeDialog, own || QGuiApplication::platformName() == "offscreen");
    d.setAcceptMode(req.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(req.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters = ToNameFilters(req.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // The program counts filters from 1 and the list from 0, so 2 selects filters[1]. An index
        // of 0 or beyond the list leaves Qt's own choice.
        if (req.filterIndex >= 1 && req.filterIndex <= filters.size()) d.selectNameFilter(filters[req.filterIndex - 1]);
    }
    if (!req.defaultExt.empty()) d.setDefaultSuffix(Q(req.defaultExt));
    // Qt's option is the negative one: the overwrite question is asked only when bit 0x2 is set in
    // the flags.
    d.setOption(QFileDialog::DontConfirmOverwrite, (req.flags & 0x2) == 0);
    if (!req.fileName.empty()) d.selectFile(Q(req.fileName));

    // The band of instructions: a framed label across the foot of the
    // dialog's own grid, hidden for good once the caller says so.
    QLabel* band = nullptr;
    // Lives at function level because the check below holds it by reference for as long as the
    // dialog runs.
    QTimer bandWatch;
    if (!req.band.empty()) {
        band = new QLabel(BoxText(req.band), &d);
        band->setObjectName("band");
        band->setTextFormat(Qt::PlainText);
        band->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        band->setMargin(6);
        if (auto* grid = qobject_cast<QGridLayout*>(d.layout()))
            grid->addWidget(band, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        else if (d.layout())
            d.layout()->addWidget(band);
        if (req.bandStops) {
            auto stops = req.bandStops;
            // Nothing signals that the band is out of date, so the condition is polled every 100
            // ms until it holds. The call before the first tick keeps a band that is already out
            // of date from appearing with the dialog.
            auto check = [band, stops, &bandWatch] {
                if (stops()) {
                    band->hide();
                    bandWatch.stop();
                }
            };
            check();
            QObject::connect(&bandWatch, &QTimer::timeout, &d, check);
            bandWatch.start(100);
        }
    }
    if (req.folderShown) {
        // The folder last reported is shared through a pointer because tell is copied into two
        // connections. With a copy each, entering a folder and then selecting a file in it would
        // report the same folder twice.
        auto told = std::make_shared<QString>();
        auto tell = [told, f = req.folderShown](const QString& folder) {
            if (folder.isEmpty() || folder == *told) return;
            *told = folder;
            f(S(folder));
        };
        QObject::connect(&d, &QFileDialog::directoryEntered, &d, tell);
        // This signal carries the path of the selected entry, so the folder that contains it is
        // what gets reported.
        QObject::connect(&d, &QFileDialog::currentChanged, &d,
                         [tell](const QString& path) { tell(QFileInfo(path).absolutePath()); });
    }

    QPointer<QFileDialog> guard(&d);
    // Listed before the callback and the loop run, so the dialog can be found by title from the
    // start. The shown callback comes before the window is on screen.
    openDialogs_.push_back(guard);
    if (req.shown) req.shown();
    int result = QDialog::Rejected;
    // exec would make the dialog modal, so a modeless one is shown and a local loop waits for its
    // finished signal. The caller still gets its answer on return, while the other windows keep
    // working.
    if (req.modeless) {
        d.setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(&d, &QDialog::finished, &loop, &QEventLoop::quit);
        d.show();
        loop.exec();
        result = d.result();
    } else {
        result = d.exec();
    }
    // Removes this dialog's entry and not simply the last one: another file dialog may have been
    // opened from an event in the loop and still be listed.
    openDialogs_.erase(std::remove(openDialogs_.begin(), openDialogs_.end(), guard), openDialogs_.end());
    bandWatch.stop();
    // Acceptance without a selected file counts as a cancel, which also keeps front() below from
    // reading an empty list.
    const bool ok = result == QDialog::Accepted && !d.selectedFiles().isEmpty();
    if (ok) {
        req.chosenPath = S(d.selectedFiles().front());
        int index = static_cast<int>(filters.indexOf(d.selectedNameFilter()));
        if (index >= 0) req.filterIndex = index + 1;
    }
    // Runs after a cancel as well as a choice, once the results are in the request.
    if (req.closed) req.closed();
    return ok;
}

bool QtServices::RaiseFileDialog(const std::string& titlePart) {
    // Searched from the newest back, so when several titles match, the dialog opened last comes
    // forward.
    for (auto it = openDialogs_.rbegin(); it != openDialogs_.rend(); ++it) {
        QFileDialog* d = *it;
        if (!d || !d->windowTitle().contains(Q(titlePart))) continue;
        d->showNormal();
        d->raise();
        d->activateWindow();
        return true;
    }
    return false;
}

// Rejecting only ends a dialog's loop; the FileDialog call waiting on it then removes the entry
// and returns false. The walk goes over a copy, since handlers run by reject may change
// openDialogs_.
void QtServices::CloseFileDialogs(const std::string& titlePart) {
    for (const QPointer<QFileDialog>& d : std::vector<QPointer<QFileDialog>>(openDialogs_))
        if (d && d->windowTitle().contains(Q(titlePart))) d->reject();
}

bool QtServices::FontDialog(ui::FontDialogRequest& req) {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, ToFont(req.font), DialogParent());
    if (!ok) return false;
    req.font = FromFont(f);
    return true;
}

bool QtServices::ColorDialog(ui::ColorDialogRequest& req) {
    QColor c = QColorDialog::getColor(ToColor(req.color), DialogParent());
    // An invalid colour is how Qt reports a cancel; the request then keeps its old colour.
    if (!c.isValid()) return false;
    req.color = ui::RGB(c.red(), c.green(), c.blue());
    return true;
}

std::optional<std::string> QtServices::FolderDialog(const ui::FolderDialogRequest& req) {
    QString dir = QFileDialog::getExistingDirectory(DialogParent(), Q(req.title), Q(req.initialFolder));
    if (dir.isEmpty()) return std::nullopt;
    return S(dir);
}

// Blocks while the menu is open and returns the chosen item, or null when it is dismissed. The
// items are built with popup set, so choosing one does not run its Click: that is left to the
// caller. The model item comes back through the pointer AddMenuItems stored as the action's data.
ui::Menu* QtServices::PopupMenu(ui::Form& form, ui::Menu& menu, float x, float y) {
    QMenu popup(View::Instance().WindowOf(form));
    AddMenuItems(&popup, menu.Items(), true);
    QPoint at = QCursor::pos();
    // Coordinates count from the form's client area and need mapping to the screen. A negative
    // one, or a form without a client widget, leaves the menu at the pointer.
    if (x >= 0 && y >= 0)
        if (QWidget* client = View::Instance().ClientOf(form)) at = client->mapToGlobal(QPoint(ToPx(x), ToPx(y)));
    QAction* chosen = popup.exec(at);
    if (!chosen) return nullptr;
    return static_cast<ui::Menu*>(chosen->data().value<void*>());
}

namespace {

// Moves a window after the mouse until the left button is released: for a
// window inside the main window's workspace, and for a desktop that will not
// move a window itself.
class WindowFollower : public QObject {
public:
    // From the press that started the move, or from the pointer's place (a
    // move picked from the window's menu).
    WindowFollower(QWidget* window, bool fromPress)
        : QObject(qApp), window_(window), fromWindow_(window->pos()) {
        const QVariant pressed = window->property("enotraPressedAt");
        // Starting from the press keeps the distance the mouse covered before the move began. With
        // the window at (100, 100), a press at (300, 200) and the mouse now at (310, 205), the
        // window goes to (110, 105).
        fromCursor_ = fromPress && pressed.isValid() ? pressed.toPoint() : QCursor::pos();
        // Filtering the whole application catches mouse events whichever of its widgets they go
        // to, as the pointer may leave the window being moved.
        qApp->installEventFilter(this);
    }

protected:
    // Returns false throughout, so the events still reach their widgets. The release of any button
    // ends the move, and so does a mouse move without the left button, which covers a release the
    // program did not receive. A window destroyed meanwhile ends it too.
    bool eventFilter(QObject*, QEvent* e) override {
        if (!window_) {
            deleteLater();
            return false;
        }
        if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->buttons() & Qt::LeftButton)
                window_->move(fromWindow_ + (m->globalPosition().toPoint() - fromCursor_));
            else Stop();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            Stop();
        }
        return false;
    }

private:
    void Stop() {
        // The filter goes at once because deleteLater keeps the object until control returns to
        // the event loop, and events until then would still move the window. A plain delete would
        // destroy it inside its own eventFilter.
        qApp->removeEventFilter(this);
        deleteLater();
    }
    QPointer<QWidget> window_;
    QPoint fromCursor_, fromWindow_;
};

void MoveWithTheMouse(QWidget* window, bool fromPress) {
    if (!window) return;
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    // The desktop can move only top-level windows, so one inside the workspace goes straight to
    // the follower, as does one whose platform refuses the request. The follower deletes itself
    // when the move ends.
    if (!sub && window->windowHandle() && window->windowHandle()->startSystemMove()) return;
    new WindowFollower(window, fromPress);
}

}  // namespace

void QtServices::StartWindowMove(ui::Form& form) {
    QWidget* window = View::Instance().WindowOf(form);
    if (!window) return;
    // The form's name is recorded before the move starts, and only for a form that has a window.
    windowMoves_.push_back(form.Name());
    MoveWithTheMouse(window, true);
}

std::pair<int, int> QtServices::CursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

// Returns while the menu is still open. The commands therefore run later and hold the window
// through a guarded pointer, and the menu deletes itself on closing. Which commands apply is
// decided from the window's state at the moment of opening.
void QtServices::ShowWindowMenu(ui::Form& form, const ui::WindowMenuRequest& req) {
    QWidget* window = View::Instance().WindowOf(form);
    if (!window) return;
    QPointer<QWidget> w = window;
    auto* menu = new QMenu(window);
    menu->setObjectName("WindowMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Qt::WindowStates state = window->windowState();
    const bool normal = !(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // Equal smallest and largest sizes mean the window cannot be resized, so Size is greyed even
    // in its normal state.
    const bool fixed = window->minimumSize() == window->maximumSize();
    for (const ui::WindowMenuItem& item : req.items) {
        QString text;
        bool applies = true;
        std::function<void()> run;
        switch (item.command) {
            // The continue skips the action made after the switch, which would otherwise add an
            // item with no text.
            case ui::WindowMenuItem::Separator: menu->addSeparator(); continue;
            case ui::WindowMenuItem::Restore:
                text = "&Restore";
                applies = !normal;
                run = [w] { if (w) w->showNormal(); };
                break;
            case ui::WindowMenuItem::Move:
                text = "&Move";
                applies = normal;
                // There is no press to measure from when the move is picked from a menu, so it
                // starts at the pointer's place. A null window is accepted by the callee.
                run = [w] { MoveWithTheMouse(w, false); };
                break;
            case ui::WindowMenuItem::Size:
                text = "&Size";
                applies = normal && !fixed;
                run = [w] {
                    if (w && w->windowHandle()) w->windowHandle()->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
                };
                break;
            case ui::WindowMenuItem::Minimize:
                text = "Mi&nimize";
                applies = !(state & Qt::WindowMinimized);
                run = [w] { if (w) w->showMinimized(); };
                break;
            case ui::WindowMenuItem::Maximize:
                text = "Ma&ximize";
                applies = !(state & Qt::WindowMaximized);
                run = [w] { if (w) w->showMaximized(); };
                break;
            case ui::WindowMenuItem::Close:
                text = "&Close\tAlt+F4";
                run = [w] { if (w) w->close(); };
                break;
        }
        QAction* a = menu->addAction(text);
        // Both must agree: the program may grey a command the window's state allows, but cannot
        // enable one that state rules out.
        a->setEnabled(item.enabled && applies);
        QObject::connect(a, &QAction::triggered, menu, run);
    }
    menu->popup(QPoint(req.x, req.y));
}

ui::DataObject QtServices::ReadClipboard() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime ? FromMime(*mime) : ui::DataObject();
}

ui::DataObject QtServices::ReadSelection() {
    QClipboard* clip = QGuiApplication::clipboard();
    // The selection is a second clipboard that only some platforms have; elsewhere the result is
    // an empty object.
    if (!clip->supportsSelection()) return {};
    const QMimeData* mime = clip->mimeData(QClipboard::Selection);
    return mime ? FromMime(*mime) : ui::DataObject();
}

void QtServices::WriteClipboard(const ui::DataObject& data) {
    if (data.Empty()) {
        QGuiApplication::clipboard()->clear();
        return;
    }
    // The clipboard takes ownership of the data, hence the release; keeping it owned here would
    // delete it twice.
    QGuiApplication::clipboard()->setMimeData(ToMime(data).release());
}

void QtServices::MousePointerChanged(int pointer) {
    // Qt keeps override cursors on a stack, so the old one is popped before another is pushed and
    // at most one of them is ours. A pointer of 0 only pops, which gives each widget its own
    // cursor back.
    if (overrideCursor_) {
        QApplication::restoreOverrideCursor();
        overrideCursor_ = false;
    }
    if (pointer != 0) {
        QApplication::setOverrideCursor(ToCursor(pointer));
        overrideCursor_ = true;
    }
}

void QtServices::Beep() { QApplication::beep(); }

void QtServices::ShowToolTip(const ui::ToolTipRequest& tip) {
    // The popup's own font and colours, as rich text: the tool tip's
    // palette is shared by every tip of the program.
    const QFont f = ToShownFont(tip.font);
    const QString css = QString("font-family:'%1'; font-size:%2pt; color:%3; background-color:%4;%5%6%7")
                            .arg(f.family())
                            .arg(f.pointSizeF())
                            .arg(ToColor(tip.foreColor).name(), ToColor(tip.backColor).name(),
                                 f.bold() ? " font-weight:bold;" : "", f.italic() ? " font-style:italic;" : "",
                                 f.underline() ? " text-decoration:underline;" : "");
    // The tip is shown as rich text for its styling, so the program's text is escaped; otherwise a
    // '<' or '&' in it would be read as markup.
    QToolTip::showText(QCursor::pos(), "<div style=\"" + css + "\">" + Q(tip.text).toHtmlEscaped() + "</div>");
}

void QtServices::EnterWhatsThisMode() { QWhatsThis::enterWhatsThisMode(); }

}  // namespace gui
