// What a screen reader says for the editor's controls that carry no caption of their own: the
// key list, the pictures, the descriptions and the banner. Captions, labels and hints of the
// windows stay as the layouts give them; this only adds names where a layout has none.
#pragma once

class QLabel;
class QWidget;
namespace controls {
class DBGrid;
class DBImage;
class DBRichEdit;
}  // namespace controls

namespace zemboria {

// Makes pictures say whether the record has one and the banner read as a link. Once per
// program, before the first window is shown; later calls do nothing.
void InstallAccessibleInterfaces();

// The main window's key list, picture and description view.
void NameRecordViews(controls::DBGrid* keys, controls::DBImage* picture,
                     controls::DBRichEdit* description);
// The banner: a link that writes an e-mail to the author.
void NameBanner(QLabel* banner);
// A control named by the label above it, as the editor dialog's labels name its fields.
void NameByLabel(QLabel* label, QWidget* control);

}  // namespace zemboria
