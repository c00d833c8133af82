/*
 * Shows the program's window model with Qt widgets. A QtHost builds a TopLevel for one model
 * window, makes a widget or timer for its controls and keeps the widget in the control's native
 * pointer. What the user does travels from a Qt signal through deliver() to the model; what the
 * model changes comes back through controlChanged() to apply(), which blocks the widget's signals
 * so that the change does not echo. Places are declared in twips and become pixels through a
 * shared layout scale. Message boxes run their own event loop, and post() hands tasks to the
 * window thread through Qt's event queue.
 */
#include "platform/linux/qt_toolkit.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <cmath>
#include <map>

#include "window/layout_scale.h"

namespace smetko {
namespace {

// The bytes are read as UTF-8, the same encoding toStdString() writes when the text box hands its
// text back to the model.
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The paths name Qt resources built into the program, so no file beside it is looked for.
QString picturePath(ui::Picture picture) {
    switch (picture) {
        case ui::Picture::ProgramIcon:
            return ":/pictures/program.png";
        case ui::Picture::BlinkIcon:
            return ":/pictures/blink.png";
        case ui::Picture::WebLink:
            return ":/pictures/weblink.png";
        case ui::Picture::SplashImage:
            return ":/pictures/splash.png";
        case ui::Picture::AboutImage:
            return ":/pictures/about.png";
        case ui::Picture::AboutIcon:
            return ":/pictures/about-icon.png";
        case ui::Picture::FolderButton:
            return ":/pictures/folder.png";
        case ui::Picture::None:
            break;
    }
    // An empty path means no picture; build() tests for it before it sets a window icon.
    return {};
}

// A control's place in pixels; a picture keeps its own size wherever the layout is scaled.
QRect pixelRect(const ui::Rect& r, bool picture = false) {
    // Position and size are scaled by different rules: left and top follow the layout scale for
    // pictures too, so a picture stays next to its scaled neighbours, and just its width and
    // height leave that scale out.
    const auto size = picture ? QtToolkit::picturePixels : QtToolkit::pixels;
    // The height has a floor of one pixel: a box declared 0 twips high, such as a horizontal line,
    // would otherwise be an empty rectangle and not be painted at all.
    return {QtToolkit::pixels(r.left), QtToolkit::pixels(r.top), size(r.width),
            std::max(1, size(r.height))};
}

// A straight line across its box, in the declared colour.
class LineWidget final : public QWidget {
  public:
    LineWidget(QWidget* parent, QColor color) : QWidget(parent), color_(color) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(color_);
        // Corner to corner, so the box decides the direction: a box of 200 by 1 pixels gives a
        // line from (0, 0) to (199, 0), a box of 1 by 50 one from (0, 0) to (0, 49).
        painter.drawLine(0, 0, width() - 1, height() - 1);
    }

  private:
    QColor color_;
};

// The desktop's style, but for a frame's caption, which stands a little in from the frame's edge
// as a Windows group box has it: a frame at the window's edge keeps it inside the window's
// margin.
class FrameStyle final : public QProxyStyle {
  public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect place = QProxyStyle::subControlRect(control, option, part, widget);
        // Just the caption's rectangle moves: one the style puts at x = 9 goes to x = 17, while
        // the frame and its contents stay where the style has them.
        if (control == CC_GroupBox && part == SC_GroupBoxLabel) place.translate(kIndent, 0);
        return place;
    }

  private:
    static constexpr int kIndent = 8;
};

QStyle* frameStyle() {
    // One object serves all frames for the life of the process. QWidget::setStyle() does not take
    // ownership, so a style made for each frame would have to be freed by someone.
    static auto* const style = new FrameStyle();
    return style;
}

// Enter and Return press the focused button, as they do in a Windows dialog.
class EnterPresses final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The cast holds because the filter is installed on push buttons alone, in
                // create() and createLink(); a new use has to keep to that. click() does nothing
                // on a disabled button.
                static_cast<QPushButton*>(watched)->click();
                // The key ends here. Passed on, it could climb to TopLevel::keyPressEvent() and
                // press the window's default button as well as the focused one.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// A label or picture that reports a press of the left button.
class ClickableLabel final : public QLabel {
  public:
    ClickableLabel(QWidget* parent, std::function<void()> clicked)
        : QLabel(parent), clicked_(std::move(clicked)) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Qt sends the release to the widget that took the press even when the mouse has moved
        // away, so the position is checked: dragging off the label before letting go cancels the
        // click. A label without a handler has an empty clicked_.
        if (clicked_ && rect().contains(event->position().toPoint())) clicked_();
    }

  private:
    std::function<void()> clicked_;
};

// The window's outer widget. It knows nothing of the model: QtHost::build() fills in the
// callbacks, and the events Qt sends to the window are turned into calls of them. A callback left
// empty, other than closeBox_, leaves the event to Qt's own handling.
class TopLevel final : public QWidget {
  public:
    TopLevel(std::function<void()> closeBox) : closeBox_(std::move(closeBox)) {}
    // Set by ~QtHost() before it closes the window, so that closeEvent() can tell the program's
    // own closing from a press of the close box.
    bool closingByProgram = false;
    // Enter and Escape that no control took: the window's default and cancel buttons.
    std::function<void()> enter;
    std::function<void()> escape;
    std::function<void(bool active)> activation;
    // A window without a title bar (the splash) draws its fixed dialog border itself: the
    // window manager gives it none.
    bool drawsBorder = false;

  protected:
    // The handler is told first and QWidget then gets the event in any case, since Qt does its own
    // work on activation.
    bool event(QEvent* event) override {
        if (activation &&
            (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
            activation(event->type() == QEvent::WindowActivate);
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (!drawsBorder) return;
        QPainter painter(this);
        // Drawn after the base class has painted, over the background; the last argument, false,
        // asks for a raised panel instead of a sunken one.
        qDrawWinPanel(&painter, rect(), palette(), false);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Enter on the number pad arrives with KeypadModifier set, so that one modifier is let
        // through. Ctrl+Enter, Shift+Escape and the like go on to QWidget.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && enter) return enter();
            if (key == Qt::Key_Escape && escape) return escape();
        }
        QWidget::keyPressEvent(event);
    }

    // The close box goes to the window's handler, which decides; the program closes it itself.
    void closeEvent(QCloseEvent* event) override {
        if (closingByProgram) return event->accept();
        // The event is refused before the handler runs, so the window stays open if the handler
        // decides to keep it. A handler that wants it gone has the host destroyed, which closes it
        // with closingByProgram set.
        event->ignore();
        closeBox_();
    }

  private:
    std::function<void()> closeBox_;
};

// The Qt side of one model window. It owns top_, and through Qt's parent and child tree the
// widgets, button groups and timers under it, so groups_, timers_ and panels_ hold plain pointers
// that nobody deletes one by one.
class QtHost final : public ui::WindowHost {
  public:
    // today_ is kept as a reference to the toolkit's own function, so the toolkit has to outlive
    // the hosts it makes.
    QtHost(ui::Window& window, const std::function<std::string()>& today)
        : window_(window), app_(window.app()), today_(today) {
        // Building happens once, here: the window's controls, style, size and owner must be
        // complete before the host is made, and a control added to the window later would get no
        // widget.
        build();
    }
    ~QtHost() override {
        // Without the flag, close() would be refused by closeEvent() and call the close box
        // handler again. An owned window's top_ is a Qt child of its owner's widget and would be
        // deleted with it, so this host has to be destroyed before the owner's.
        top_->closingByProgram = true;
        top_->close();
        delete top_;
    }

    void controlChanged(ui::Control& control) override { apply(control); }

    void show() override {
        top_->adjustSize();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred in the available area, which leaves out panels and docks. For a centre at (960,
        // 540) and a window of 400 by 300 the corner goes to (760, 390).
        top_->move(screen.center() - QPoint(top_->width() / 2, top_->height() / 2));
        top_->show();
        // The focus is given after show(), when the window and its children are visible. The
        // control chosen must be one with a widget, since native is used unchecked.
        if (ui::Control* focus = window_.initialFocus()) {
            static_cast<QWidget*>(focus->native)->setFocus(Qt::OtherFocusReason);
        }
    }
    void hide() override { top_->hide(); }
    void bringToFront() override {
        // A window hidden for its message (the run window at its end) stays hidden: the box
        // comes forward instead.
        if (top_->isHidden()) {
            // With the window hidden and no box open, nothing happens: a hidden window is not
            // shown from here.
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->raise();
                box->activateWindow();
            }
            return;
        }
        // Clears the minimized bit alone, so other window states are kept; show() and raise() by
        // themselves would not bring a minimized window back.
        top_->setWindowState(top_->windowState() & ~Qt::WindowMinimized);
        top_->show();
        top_->raise();
        top_->activateWindow();
    }
    // repaint() paints before it returns, so the window is up to date even when the caller goes on
    // working without returning to the event loop.
    void repaintNow() override { top_->repaint(); }
    void setEnabled(bool enabled) override { top_->setEnabled(enabled); }
    // Asking for winId() makes Qt create the native window if there is none yet.
    WindowHandle handle() const override { return static_cast<WindowHandle>(top_->winId()); }
    void captionChanged() override { top_->setWindowTitle(qt(window_.caption())); }
    ui::Control* focusedControl() const override {
        // The focus may be on a part of a control (the field of a number box).
        for (const QWidget* focus = top_->focusWidget(); focus != nullptr && focus != top_;
             focus = focus->parentWidget()) {
            for (ui::Control* control : window_.controls()) {
                if (control->native == focus) return control;
            }
        }
        return nullptr;
    }

    QWidget* widget() const { return top_; }

  private:
    // The way to the model for what the user or a model timer sets off. The handlers given to it
    // capture model controls by reference and changed values by copy, so they do not depend on the
    // arguments of the Qt signal. Activation alone goes round it, for the reason given in build().
    void deliver(const std::function<void()>& handler) { app_.deliver(handler); }

    // CustomizeWindowHint turns off the buttons Qt would add by default, so the title bar shows
    // just what the style asks for. A window without a title bar leaves early, its other style
    // flags unused.
    Qt::WindowFlags flags() const {
        const ui::WindowStyle& style = window_.style();
        if (!style.titleBar) return Qt::SplashScreen | Qt::FramelessWindowHint;
        Qt::WindowFlags flags = (style.inTaskbar ? Qt::Window : Qt::Tool) |
                                Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
        return flags;
    }

    // The order matters: the callbacks come first, the size is fixed before the controls are made,
    // and the tab order is set last, when the widgets exist.
    void build() {
        top_ = new TopLevel([this] { deliver([this] { window_.closeBox(); }); });
        top_->enter = [this] { deliver([this] { window_.pressDefault(); }); };
        top_->escape = [this] { deliver([this] { window_.pressCancel(); }); };
        // Told at once, not delivered: the program must not settle (and free a closed window)
        // while Qt is still handing that very window its activation.
        top_->activation = [this](bool active) { window_.activationChanged(active); };
        top_->setObjectName(formName(window_.id()));
        // A window opened over another stays above it, as a dialog of its own.
        if (const ui::Window* owner = window_.owner(); owner != nullptr && owner->host() != nullptr)
            top_->setParent(static_cast<QtHost*>(owner->host())->widget(), flags() | Qt::Dialog);
        else
            top_->setWindowFlags(flags());
        top_->drawsBorder = !window_.style().titleBar;
        top_->setWindowTitle(qt(window_.caption()));
        top_->setFont(QtToolkit::windowFont());
        if (const QString icon = picturePath(window_.style().icon); !icon.isEmpty()) {
            top_->setWindowIcon(QIcon(icon));
        }
        // Has to precede the creation of the controls: createStatusBar() reads top_'s width and
        // height to put the bar at the bottom edge.
        top_->setFixedSize(QtToolkit::pixels(window_.width()), QtToolkit::pixels(window_.height()));
        for (ui::Control* control : window_.controls()) create(*control);
        QWidget* previous = nullptr;
        // setTabOrder() links two widgets at a time, so the chain is built pairwise: for A, B, C
        // the calls are (A, B) and (B, C).
        for (ui::Control* control : window_.tabOrder()) {
            auto* widget = static_cast<QWidget*>(control->native);
            if (previous != nullptr) QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }

    // A framed control hangs on its frame's widget, so its place counts from the frame's corner.
    // The window therefore has to list a frame before the controls in it: until the frame is
    // created its native pointer gives no usable parent.
    QWidget* parentOf(const ui::Control& control) const {
        const ui::Frame* frame = control.declared().parent;
        return frame != nullptr ? static_cast<QWidget*>(frame->native) : top_;
    }

    // Makes the widget for one control, connects its signals, then stores it in native and lets
    // apply() fill in the current state. A new kind needs a case here and, if it has state of its
    // own, one in apply().
    void create(ui::Control& control) {
        const ui::Declaration& d = control.declared();
        QWidget* parent = parentOf(control);
        QWidget* widget = nullptr;
        switch (control.kind()) {
            case ui::ControlKind::Button: {
                auto& button = static_cast<ui::Button&>(control);
                auto* push = new QPushButton(parent);
                push->installEventFilter(new EnterPresses(push));
                // This affects how the button is drawn. TopLevel is a plain QWidget, not a
                // QDialog, so Enter reaches the default button through top_->enter.
                push->setDefault(&button == window_.defaultButton());
                if (d.picture != ui::Picture::None) push->setIcon(QIcon(picturePath(d.picture)));
                QObject::connect(push, &QPushButton::clicked,
                                 [this, &button] { deliver([&button] { button.click(); }); });
                widget = push;
                break;
            }
            case ui::ControlKind::CheckBox: {
                auto& box = static_cast<ui::CheckBox&>(control);
                auto* check = new QCheckBox(parent);
                // Every change of the box, whatever made it (a click, a key, a screen reader's
                // action); the program's own changes are applied with the signals blocked.
                QObject::connect(check, &QCheckBox::toggled, [this, &box](bool ticked) {
                    deliver([&box, ticked] {
                        box.setValue(ticked ? ui::CheckState::Ticked : ui::CheckState::Cleared);
                    });
                });
                widget = check;
                break;
            }
            case ui::ControlKind::OptionButton: {
                auto& option = static_cast<ui::OptionButton&>(control);
                auto* radio = new QRadioButton(parent);
                // Qt by itself groups radio buttons by parent widget. A group by declared number
                // can span several frames, and one frame can hold several groups.
                groupOf(d.group)->addButton(radio);
                // The option the user selected, however: the one the group clears with it is
                // cleared by the window model too.
                QObject::connect(radio, &QRadioButton::toggled, [this, &option](bool selected) {
                    // Selecting one button makes the group clear another, whose toggled(false)
                    // also arrives here. It is ignored: the click on the new one tells the model
                    // enough.
                    if (selected) deliver([&option] { option.click(); });
                });
                widget = radio;
                break;
            }
            case ui::ControlKind::TextBox: {
                auto& box = static_cast<ui::TextBox&>(control);
                auto* edit = new QLineEdit(parent);
                // A declared length of 0 means no limit of its own and leaves Qt's default in
                // force.
                if (d.maxLength > 0) edit->setMaxLength(static_cast<int>(d.maxLength));
                QObject::connect(edit, &QLineEdit::textChanged, [this, &box](const QString& text) {
                    deliver([&box, text] { box.type(text.toStdString()); });
                });
                widget = edit;
                break;
            }
            case ui::ControlKind::NumberBox: {
                auto& box = static_cast<ui::NumberBox&>(control);
                auto* spin = new QSpinBox(parent);
                // Set before the signal is connected: with a minimum of 5 the new box jumps from 0
                // to 5, and that change must not reach the model as if the user had made it.
                spin->setRange(box.minimum(), box.maximum());
                spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                QObject::connect(spin, &QSpinBox::valueChanged, [this, &box](int value) {
                    deliver([&box, value] { box.setValue(value); });
                });
                widget = spin;
                break;
            }
            case ui::ControlKind::Frame: {
                auto* frame = new QGroupBox(parent);
                frame->setStyle(frameStyle());  // not passed on to what the frame holds
                widget = frame;
                break;
            }
            case ui::ControlKind::Image:
                if (control.focusable()) {
                    // A focusable picture becomes a push button, any other falls through to the
                    // label code. So an Image's widget may be of either class, and later code must
                    // not cast it to one of them without asking focusable().
                    widget = createLink(static_cast<ui::Image&>(control), parent);
                    break;
                }
                [[fallthrough]];
            case ui::ControlKind::Label: {
                // onClick is examined once, while the widget is made. A handler given to a control
                // that had none at this point is not called, as the label then holds an empty
                // function.
                std::function<void()> clicked;
                if (control.kind() == ui::ControlKind::Label) {
                    auto& label = static_cast<ui::Label&>(control);
                    if (label.onClick)
                        clicked = [this, &label] { deliver([&label] { label.click(); }); };
                } else {
                    auto& image = static_cast<ui::Image&>(control);
                    if (image.onClick)
                        clicked = [this, &image] { deliver([&image] { image.click(); }); };
                }
                auto* label = new ClickableLabel(parent, clicked);
                if (d.picture != ui::Picture::None) {
                    // Both icons are stretched to the declared box by setScaledContents(); other
                    // pictures are shown at their own pixel size.
                    label->setPixmap(QPixmap(picturePath(d.picture)));
                    label->setScaledContents(control.kind() == ui::ControlKind::Image &&
                                             (d.picture == ui::Picture::ProgramIcon ||
                                              d.picture == ui::Picture::BlinkIcon));
                }
                if (d.centred) label->setAlignment(Qt::AlignCenter);
                // A label two lines high or more wraps its text, as a static control does.
                if (control.kind() == ui::ControlKind::Label && d.picture == ui::Picture::None &&
                    d.place.height >= 400)
                    label->setWordWrap(true);
                // Comes after the centring, so for a label declared both ways right alignment
                // wins.
                if (d.rightAligned) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (d.handCursor) label->setCursor(Qt::PointingHandCursor);
                if (d.color) {
                    QPalette palette = label->palette();
                    palette.setColor(QPalette::WindowText,
                                     QColor(d.color->red, d.color->green, d.color->blue));
                    label->setPalette(palette);
                }
                widget = label;
                break;
            }
            case ui::ControlKind::Line:
                widget = new LineWidget(
                    parent, d.color ? QColor(d.color->red, d.color->green, d.color->blue)
                                    : QColor(Qt::black));
                break;
            case ui::ControlKind::ProgressBar: {
                auto* bar = new QProgressBar(parent);
                bar->setRange(static_cast<int>(d.minimum), static_cast<int>(d.maximum));
                bar->setTextVisible(false);
                widget = bar;
                break;
            }
            case ui::ControlKind::StatusBar:
                widget = createStatusBar(static_cast<ui::StatusBar&>(control), parent);
                break;
            case ui::ControlKind::CheckList: {
                auto& list = static_cast<ui::CheckList&>(control);
                auto* tree = new QTreeWidget(parent);
                tree->setRootIsDecorated(false);
                tree->setAllColumnsShowFocus(true);
                tree->setUniformRowHeights(true);
                QStringList headings;
                for (const std::string& heading : d.columns) headings << qt(heading);
                // The labels create the columns, so they come before the resize modes: a mode can
                // be set by index for an existing column only.
                tree->setHeaderLabels(headings);
                tree->header()->setStretchLastSection(false);
                // First the mode for all columns, then the exception: in the other order this call
                // would overwrite column 0's stretching. The first column takes the width the
                // others leave, and the last is kept from stretching too.
                tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
                tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
                // A box ticked by a click, Space or a screen reader's action; the program's own
                // changes are applied with the signals blocked.
                QObject::connect(tree, &QTreeWidget::itemChanged,
                                 [this, &list, tree](QTreeWidgetItem* item, int column) {
                                     if (column != 0) return;
                                     // The row number is handed on and not the item, because
                                     // apply() deletes items when the list gets shorter. An item
                                     // that is not a top-level row gives -1 and is dropped.
                                     const int row = tree->indexOfTopLevelItem(item);
                                     const bool checked = item->checkState(0) == Qt::Checked;
                                     if (row < 0) return;
                                     deliver([&list, row, checked] {
                                         list.setChecked(static_cast<std::size_t>(row), checked);
                                     });
                                 });
                widget = tree;
                break;
            }
            case ui::ControlKind::Timer: {
                auto& timer = static_cast<ui::Timer&>(control);
                auto* qtimer = new QTimer(top_);
                qtimer->setInterval(timer.interval());
                QObject::connect(qtimer, &QTimer::timeout,
                                 [this, &timer] { deliver([&timer] { timer.tick(); }); });
                // Entered in the map before apply() is called, which finds the QTimer there with
                // at() and would throw if it were absent. A timer has no widget, so the steps
                // after the switch are skipped.
                timers_[&control] = qtimer;
                apply(control);
                return;
            }
        }
        widget->setObjectName(qt(d.name));
        // The status bar has already placed itself along the window's bottom edge; its declared
        // left, top and width are not used.
        if (control.kind() != ui::ControlKind::StatusBar) {
            widget->setGeometry(pixelRect(d.place, control.kind() == ui::ControlKind::Image));
        }
        if (d.bold) {
            QFont font = widget->font();
            font.setBold(true);
            widget->setFont(font);
        }
        // Must be set before apply(), which returns at once for a control without a widget, and
        // before the controls inside a frame are created.
        control.native = widget;
        apply(control);
    }

    // A picture that is a link: a flat button showing it, reached by Tab, pressed by Enter or
    // Space, and a button with its "Press" action to a screen reader.
    QWidget* createLink(ui::Image& image, QWidget* parent) {
        auto* link = new QPushButton(parent);
        const QPixmap picture(picturePath(image.declared().picture));
        link->setIcon(QIcon(picture));
        // The icon size is the picture's own, as Qt would otherwise shrink it to the style's small
        // button icon size.
        link->setIconSize(picture.size());
        link->setFlat(true);
        link->setStyleSheet("QPushButton { border: none; padding: 0px; }");
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(new EnterPresses(link));
        QObject::connect(link, &QPushButton::clicked,
                         [this, &image] { deliver([&image] { image.click(); }); });
        return link;
    }

    // Builds the bar with hand-placed labels in place of QStatusBar's own layout. Each label goes
    // into panels_ at its panel's index, which apply() relies on: the number of panels must stay
    // as it was, and a window can hold one status bar at most.
    QWidget* createStatusBar(ui::StatusBar& bar, QWidget* parent) {
        auto* status = new QStatusBar(parent);
        status->setSizeGripEnabled(false);
        const QRect place = pixelRect(bar.declared().place);
        status->setGeometry(0, top_->height() - place.height(), top_->width(), place.height());
        // Panels keep their widths: the second may run past the window's edge, partly hidden.
        // Edges from the twips so far, so that panels as wide as the window end at its edge.
        int twips = 0;
        for (const ui::StatusPanel& panel : bar.panels()) {
            auto* label = new QLabel(status);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            const int left = QtToolkit::pixels(twips);
            // Edges are converted, not widths, so rounding errors do not add up. Panels of 1000
            // and 500 twips, the second with a minimum of 700, end at pixels(1000) and
            // pixels(1700); the second's width is the difference of the two.
            twips += std::max(panel.width, panel.minimumWidth);
            label->setGeometry(left, 1, QtToolkit::pixels(twips) - left, place.height() - 2);
            label->setToolTip(qt(panel.toolTip));
            panels_.push_back(label);
            if (panel.showsDate) {
                // The date panel keeps itself current, also across midnight.
                label->setText(qt(today_()));
                // The timer is a child of the label and goes with it, so the label the handler
                // uses is still there whenever it fires. The handler holds its own copy of the
                // date function.
                auto* clock = new QTimer(label);
                QObject::connect(clock, &QTimer::timeout,
                                 [label, today = today_] { label->setText(qt(today())); });
                // Every 30 seconds, so the new date appears at most about half a minute after
                // midnight while the event loop runs.
                clock->start(30'000);
            }
        }
        return status;
    }

    QButtonGroup* groupOf(int group) {
        // A number met for the first time is inserted with a null pointer, and the reference lets
        // the next line fill that same entry.
        auto& buttons = groups_[group];
        if (buttons == nullptr) buttons = new QButtonGroup(top_);
        return buttons;
    }

    // Copies the whole state of one control to its widget, whatever part of it changed, so it may
    // be called repeatedly and must leave alone what is already right where setting it again would
    // disturb the user.
    void apply(ui::Control& control) {
        if (control.kind() == ui::ControlKind::Timer) {
            auto& timer = static_cast<ui::Timer&>(control);
            QTimer* qtimer = timers_.at(&control);
            // start() on a running QTimer begins its interval anew. Without the check, any
            // repeated apply() would put off the next tick.
            if (timer.running() && !qtimer->isActive()) qtimer->start();
            if (!timer.running()) qtimer->stop();
            return;
        }
        auto* widget = static_cast<QWidget*>(control.native);
        if (widget == nullptr) return;
        // Blocks the signals until apply() returns, also on an early exit. Without it
        // setChecked(), setText() or setValue() below would be reported to the model as the user's
        // doing.
        const QSignalBlocker quiet(widget);
        widget->setEnabled(control.enabled());
        // While the window is still hidden this just records the wish: the widget appears together
        // with the window.
        widget->setVisible(control.visible());
        // "" lets Qt name the control by its text.
        widget->setAccessibleName(qt(control.accessibleName()));
        widget->setAccessibleDescription(qt(control.accessibleDescription()));
        // A status bar's tips belong to its panels, which get theirs further down.
        if (control.kind() != ui::ControlKind::StatusBar) widget->setToolTip(qt(control.toolTip()));
        switch (control.kind()) {
            case ui::ControlKind::Button: {
                auto& button = static_cast<ui::Button&>(control);
                auto* push = static_cast<QPushButton*>(widget);
                if (button.declared().picture == ui::Picture::None) {
                    push->setText(qt(ui::markedText(button)));
                } else if (const char key = button.accessKey()) {
                    // A picture has no letter to mark: its key is its name's.
                    const char letter = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
                    // Qt's letter keys have the codes of capital letters: 'k' becomes 107 - 97 +
                    // 65 = 75, which is Qt::Key_K, so the button answers Alt+K. A button without
                    // an access key gets no shortcut.
                    push->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(letter)));
                }
                break;
            }
            case ui::ControlKind::CheckBox: {
                auto& box = static_cast<ui::CheckBox&>(control);
                auto* check = static_cast<QCheckBox*>(widget);
                check->setText(qt(ui::markedText(box)));
                // Any state other than Ticked shows as an empty box.
                check->setChecked(box.value() == ui::CheckState::Ticked);
                break;
            }
            case ui::ControlKind::OptionButton: {
                auto& option = static_cast<ui::OptionButton&>(control);
                auto* radio = static_cast<QRadioButton*>(widget);
                radio->setText(qt(ui::markedText(option)));
                if (option.value()) {
                    radio->setChecked(true);
                } else if (radio->isChecked()) {
                    // An exclusive group keeps one selected; the model may select none.
                    QButtonGroup* group = radio->group();
                    // In an exclusive group Qt refuses to clear the selected button, so the rule
                    // is lifted for this one call and put back right after it.
                    group->setExclusive(false);
                    radio->setChecked(false);
                    group->setExclusive(true);
                }
                break;
            }
            case ui::ControlKind::TextBox: {
                auto* edit = static_cast<QLineEdit*>(widget);
                const QString text = qt(static_cast<ui::TextBox&>(control).text());
                // setText() moves the cursor to the end and drops the undo history. When the model
                // merely echoes what the user is typing the texts are equal, and the cursor stays
                // where it is.
                if (edit->text() != text) edit->setText(text);
                break;
            }
            case ui::ControlKind::NumberBox:
                static_cast<QSpinBox*>(widget)->setValue(
                    static_cast<ui::NumberBox&>(control).value());
                break;
            case ui::ControlKind::Frame:
                static_cast<QGroupBox*>(widget)->setTitle(
                    qt(ui::markedText(static_cast<ui::Frame&>(control))));
                break;
            case ui::ControlKind::Label:
                static_cast<QLabel*>(widget)->setText(qt(static_cast<ui::Label&>(control).text()));
                break;
            case ui::ControlKind::ProgressBar:
                // The model's value may be a fraction, the bar takes whole numbers: 49.4 shows as
                // 49 and 49.5 as 50.
                static_cast<QProgressBar*>(widget)->setValue(
                    static_cast<int>(std::lround(static_cast<ui::ProgressBar&>(control).value())));
                break;
            case ui::ControlKind::CheckList: {
                const auto& rows = static_cast<ui::CheckList&>(control).rows();
                auto* tree = static_cast<QTreeWidget*>(widget);
                // Surplus rows go from the end: with 5 items and 3 rows, items 4 and 3 are
                // removed. takeTopLevelItem() gives the item to the caller, hence the delete.
                while (tree->topLevelItemCount() > static_cast<int>(rows.size()))
                    delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    // Existing items are reused, so the current row and the scroll position
                    // survive an update. A new item is appended, which makes its index i, provided
                    // the tree is not sorted.
                    QTreeWidgetItem* item = static_cast<int>(i) < tree->topLevelItemCount()
                                                ? tree->topLevelItem(static_cast<int>(i))
                                                : new QTreeWidgetItem(tree);
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                   Qt::ItemIsUserCheckable);
                    for (std::size_t c = 0; c < rows[i].cells.size(); ++c) {
                        item->setText(static_cast<int>(c), qt(rows[i].cells[c]));
                        // Sizes and the like line up at the right.
                        if (c + 1 == rows[i].cells.size() && c > 0)
                            item->setTextAlignment(static_cast<int>(c),
                                                   Qt::AlignRight | Qt::AlignVCenter);
                    }
                    item->setCheckState(0, rows[i].checked ? Qt::Checked : Qt::Unchecked);
                }
                // Gives the keyboard a row to start from when none is current, as after the first
                // filling.
                if (tree->currentItem() == nullptr && tree->topLevelItemCount() > 0)
                    tree->setCurrentItem(tree->topLevelItem(0));
                break;
            }
            case ui::ControlKind::StatusBar: {
                const auto& panels = static_cast<ui::StatusBar&>(control).panels();
                for (std::size_t i = 0; i < panels.size(); ++i) {
                    if (!panels[i].showsDate) panels_[i]->setText(qt(panels[i].text));
                    panels_[i]->setToolTip(qt(panels[i].toolTip));
                }
                break;
            }
            // Images and lines have no state beyond the common part above.
            default:
                break;
        }
    }

    ui::Window& window_;
    ui::Application& app_;
    const std::function<std::string()>& today_;
    TopLevel* top_ = nullptr;
    std::map<int, QButtonGroup*> groups_;
    std::map<ui::Control*, QTimer*> timers_;
    std::vector<QLabel*> panels_;
};

}  // namespace

namespace {

// A task posted to the window thread, run there when its event is delivered.
class TaskEvent final : public QEvent {
  public:
    explicit TaskEvent(std::function<void()> task) : QEvent(kind()), task_(std::move(task)) {}
    // The number is reserved on the first call and the same from then on. Initialising a local
    // static is thread-safe, so events may be made on several threads at once.
    static QEvent::Type kind() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void run() const { task_(); }

  private:
    std::function<void()> task_;
};

// What the posted tasks are delivered to: an object of the window thread, made there.
class TaskRunner final : public QObject {
  public:
    bool event(QEvent* event) override {
        // The type number is what makes the cast below right: it was registered for TaskEvent
        // alone. Other events go to QObject as usual.
        if (event->type() != TaskEvent::kind()) return QObject::event(event);
        static_cast<TaskEvent*>(event)->run();
        return true;
    }
};

}  // namespace

// The runner belongs to the thread that makes the toolkit, and tasks run on that thread, so the
// toolkit has to be made on the window thread.
QtToolkit::QtToolkit(std::function<std::string()> today)
    : today_(std::move(today)), runner_(std::make_unique<TaskRunner>()) {}

namespace {

double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dots per inch stands in when there is no screen; a twip is 1/1440 inch, so that comes to
    // 15 twips a pixel.
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

QFont QtToolkit::windowFont() {
    // The desktop's sans serif at the size the windows were laid out for.
    QFont font = QApplication::font();
    // At 96 dots per inch this is 8.25 * 96 / 72 = 11 pixels.
    font.setPointSizeF(8.25);
    return font;
}

// Compares the width of a fixed run of letters in the font really in use with the one the layout
// was made for, so that texts fit their boxes on any desktop. It is measured at the first call and
// then kept, so the QApplication must exist by then, and windows opened later use the same scale.
double QtToolkit::layoutScale() {
    static const double scale = ui::layoutScale(
        QFontMetricsF(windowFont()).horizontalAdvance(QString::fromLatin1(ui::kDesignLetters)),
        screenDpi());
    return scale;
}

// Every coordinate of the layout passes through here, which keeps neighbouring controls and the
// window's own size in step.
int QtToolkit::pixels(int twips) {
    return ui::scaledPixels(twips, layoutScale(), screenDpi());
}

// A layout scale of 1.0 leaves the font out: a picture follows the screen's resolution only.
int QtToolkit::picturePixels(int twips) {
    return ui::scaledPixels(twips, 1.0, screenDpi());
}

std::unique_ptr<ui::WindowHost> QtToolkit::realise(ui::Window& window) {
    return std::make_unique<QtHost>(window, today_);
}

// A box gets a parent only if that window is visible; for an owner without a host or hidden, it
// stands on its own.
QWidget* QtToolkit::parentFor(ui::Window* owner) {
    if (owner == nullptr || owner->host() == nullptr) return nullptr;
    QWidget* top = static_cast<QtHost*>(owner->host())->widget();
    return top->isVisible() ? top : nullptr;
}

void QtToolkit::messageBox(ui::Window* owner, const std::string& text, const std::string& title,
                           ui::MessageIcon icon) {
    QWidget* parent = parentFor(owner);
    QMessageBox box(
        icon == ui::MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information,
        qt(title), qt(text), QMessageBox::Ok, parent);
    box.setObjectName("smetkoMessageBox");
    // exec() returns when the box is closed, but runs an event loop until then: timers go on
    // ticking and posted tasks are run while the caller waits here.
    box.exec();
}

ui::Answer QtToolkit::question(ui::Window* owner, const std::string& text,
                               const std::string& title) {
    QMessageBox box(QMessageBox::Question, qt(title), qt(text), QMessageBox::NoButton,
                    parentFor(owner));
    box.setObjectName("smetkoQuestion");
    QPushButton* yes = box.addButton("Ano", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Ne", QMessageBox::NoRole);
    QPushButton* cancel = box.addButton("Storno", QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and the box's own close button count as Storno, so dismissing the question gives
    // Cancel.
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are compared by pointer, which is valid while box lives. Whatever is neither yes
    // nor no, even no button at all, is taken as Cancel.
    return box.clickedButton() == yes  ? ui::Answer::Yes
           : box.clickedButton() == no ? ui::Answer::No
                                       : ui::Answer::Cancel;
}

void QtToolkit::speakCzech() {
    // Once: every installation makes each open window and dialog retranslate itself, which
    // would undo the texts the program set on them.
    static const bool installed = [] {
        // Static because installTranslator() keeps the pointer without owning the object, which
        // must therefore last as long as the application uses it.
        static QTranslator qtTexts;
        // A failed load is not tried again: the result is stored either way, and Qt's own texts
        // then stay untranslated. The program's texts do not depend on it.
        return qtTexts.load(QLocale(QLocale::Czech, QLocale::CzechRepublic), "qtbase", "_",
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
               QCoreApplication::installTranslator(&qtTexts);
    }();
    (void)installed;
}

// May be called from any thread, as postEvent() is thread-safe. It returns without running the
// task, even on the window thread, and tasks posted one after another from a thread run in that
// order. Those still waiting when the runner is destroyed are dropped.
void QtToolkit::post(std::function<void()> task) {
    // The event is the queue's until it is delivered (or the application ends).
    QCoreApplication::postEvent(runner_.get(), new TaskEvent(std::move(task)));
}

void QtToolkit::quit() {
    QCoreApplication::quit();
}

}  // namespace smetko
