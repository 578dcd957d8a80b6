/*
 * Gives Qt's accessibility layer names, descriptions and two interfaces of its own for the
 * editor's controls. Factory picks the interface when Qt asks for one: by class for a picture, by
 * the property that NameBanner sets for the banner. The other functions only store texts on the
 * widgets, which the interfaces then report through QAccessibleWidget.
 */
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include "controls/DBGrid.h"
#include "controls/DBImage.h"
#include "controls/DBRichEdit.h"

namespace zemboria {

namespace {

// Marks the banner for the factory below; the banner is a plain label in the layout.
constexpr char kLinkProperty[] = "zemboriaLink";

// A picture view: a graphic that tells whether the current record has a picture.
class PictureAccessible : public QAccessibleWidget {
  public:
    explicit PictureAccessible(controls::DBImage* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic) {}

    // The description is worked out at each request, so it follows the current record. Every other
    // text, the name included, comes from the base class.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
            const auto* picture = static_cast<const controls::DBImage*>(widget());
            return picture->hasPicture() ? QStringLiteral("Záznam má obrázek")
                                         : QStringLiteral("Záznam nemá obrázek");
        }
        return QAccessibleWidget::text(t);
    }
};

// The banner: a link whose press does what a click does.
class LinkAccessible : public QAccessibleWidget {
  public:
    explicit LinkAccessible(QWidget* banner) : QAccessibleWidget(banner, QAccessible::Link) {
        addControllingSignal(QStringLiteral("linkActivated(QString)"));
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Opens the link by imitating the mouse, so the click handling stays in one place. Both events
    // are sent synchronously, the press first, and the release reports no button as still held, as
    // a real one does.
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // The window acts on the release of a left click inside the banner.
        QWidget* banner = widget();
        const QPointF centre = QRectF(banner->rect()).center();
        const QPointF global = banner->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(banner, &press);
        QCoreApplication::sendEvent(banner, &release);
    }
};

// Null means that this factory has nothing to offer, and Qt goes on to its own interfaces for the
// object.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* picture = qobject_cast<controls::DBImage*>(object))
        return new PictureAccessible(picture);
    if (object->property(kLinkProperty).toBool())
        return new LinkAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

// The picture gets a name but no description, because PictureAccessible supplies one that depends
// on the record.
void NameRecordViews(controls::DBGrid* keys, controls::DBImage* picture,
                     controls::DBRichEdit* description) {
    keys->setAccessibleName(QStringLiteral("Klíče"));
    keys->setAccessibleDescription(QStringLiteral("Klíče databáze v pořadí klíčů"));
    picture->setAccessibleName(QStringLiteral("Obrázek"));
    description->setAccessibleName(QStringLiteral("Popis"));
    description->setAccessibleDescription(QStringLiteral("Popis aktuálního záznamu"));
}

void NameBanner(QLabel* banner) {
    // The mark comes before the name: setting a name can make Qt create the banner's interface,
    // which it then keeps, and without the mark that would not be a LinkAccessible.
    banner->setProperty(kLinkProperty, true);
    banner->setAccessibleName(QStringLiteral("E-mail autorovi"));
    banner->setAccessibleDescription(QStringLiteral("Otevře nový e-mail autorovi programu"));
}

// The name is copied from the label now, so a later change of the label's text does not reach it.
// As the label's buddy, the control also gets the focus from the label's mnemonic, if it has one.
void NameByLabel(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    control->setAccessibleName(label->text().trimmed());
}

}  // namespace zemboria
