// One designer session: the palette window (the program's main window: file buttons and the components of the
// loaded packages), the object inspector and the designed form with its designer and design surface. New, Open,
// Save and Save As work on the form file; closing with unsaved changes asks first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DesignSurface.h"
#include "ObjectInspector.h"
#include "host/ComCtrls.h"
#include "host/DesignIntf.h"
#include "host/Forms.h"

namespace orvdesign {

class TDesignSession {
public:
    TDesignSession();
    ~TDesignSession();
    TDesignSession(const TDesignSession&) = delete;
    TDesignSession& operator=(const TDesignSession&) = delete;

    // Loads a design-time package; a file already loaded (by its real path) is not loaded again.
    void LoadPackage(const std::string& FileName);
    // Builds the palette of what the packages registered and shows the three windows where they belong.
    void Start();

    // Makes Form (owned by the application, designing) the designed one, in place of the current form, which is
    // freed. FileName "" = not saved yet.
    void Design(host::TForm* Form, const std::string& FileName);
    // An empty form named Form1 (the name a new form gets).
    void NewForm();
    // Reads FileName into a new designed form; on bad input raises EReadError and the current form stays.
    void OpenForm(const std::string& FileName);
    // Writes the form to its file (Save As when it has none); false when the user cancelled.
    bool Save();
    // Asks for a file name (a file dialog) and writes the form there; false when cancelled.
    bool SaveAs();
    void SaveTo(const std::string& FileName);
    // With unsaved changes asks whether to save them: true when the form may go (saved or not wanted).
    bool ConfirmClose();
    bool Modified() const;

    // Asks for a file name with the file dialog; "" when cancelled.
    std::string AskFileName(bool ForSave);

    host::TForm* Form() const { return FForm; }
    host::TFormDesigner* Designer() const { return FDesigner.get(); }
    TObjectInspector* Inspector() const { return FInspector; }
    TDesignSurface* Surface() const { return FSurface.get(); }
    host::TForm* Palette() const { return FPalette; }
    const std::string& FileName() const { return FFileName; }
    // The palette button of a class (its caption is the class name without the T), nil when none.
    host::TToolButton* PaletteButton(const std::string& ClassName) const;

private:
    void DesignKeys();
    void Drop(const std::string& ClassName);
    void FormKeyDown(host::WORD& Key, host::TShiftState Shift);
    bool FileKey(host::WORD Key, host::TShiftState Shift);
    void UpdateCaption();
    void CloseForm();
    void PlaceNewWindows();
    void OpenDataSets(bool Report);

    std::vector<std::unique_ptr<host::TDesignPackage>> FPackages;
    std::vector<std::string> FPackagePaths;
    host::TForm* FPalette = nullptr;
    host::TToolBar* FFileBar = nullptr;
    std::vector<std::pair<std::string, host::TToolButton*>> FPaletteButtons;
    TObjectInspector* FInspector = nullptr;
    host::TForm* FForm = nullptr;
    std::unique_ptr<host::TFormDesigner> FDesigner;
    std::unique_ptr<TDesignSurface> FSurface;
    std::string FFileName;
    std::vector<host::TCustomForm*> FPlaced; // windows that showed and were placed (or left where they stood)
    bool FDesignedVisible = false; // the form's own Visible, whatever its window does at design time
    bool FOpening = false;
    bool FClosing = false; // the form's own close handling replaces it
    int FSavedAt = 0;              // the designer's modification count when the file was last written
};

} // namespace orvdesign
