#pragma once

// The contract between the navigation window and the business units: the
// frame command interface, the frame factories and their registry.

#include "importtarget.h"
#include "moduleintf.h"

#include <QString>
#include <QtPlugin>

#include <functional>

class QWidget;
class TBaseListFrame;
struct QMetaObject;

// The window's query-parameter callback (TWssgq::GetQueryParams): fills Xml
// with the list document; false when no list should be loaded.
using GetParamsCallback = std::function<bool(QString &Xml)>;
using TGetQueryParams = GetParamsCallback;

// Makes a category's list frame with the window as owner and parent; may
// return nullptr (the node then stays without a frame).
using TFrameFactory = std::function<TBaseListFrame *(QWidget *Owner, int Ywlb, int Verify, GetParamsCallback GetParams)>;

// The window's way to a business frame's own commands.
class IFrameCommands
{
public:
    virtual ~IFrameCommands() = default;
    virtual void ImportData() = 0;
    virtual void ShowImportInstructions() = 0;
    virtual bool CopyRecord() = 0;
};

#define IFrameCommands_iid "{1C287642-EA90-4555-90C3-D7C0480540D4}"
Q_DECLARE_INTERFACE(IFrameCommands, IFrameCommands_iid)

// The category registry. Business units register at library load through
// a static FrameFactoryRegistration; a later registration for the same code
// replaces the earlier one, an empty factory removes it.
void RegisterFrameFactory(int Ywlb, TFrameFactory factory);
TFrameFactory FrameFactoryFor(int Ywlb);
// The dialog class that imports the category's rows (the import layer's
// ImportRegistry); nullptr removes it.
void RegisterImportDialog(int Ywlb, TImportDialogFactory dialogFactory);

struct FrameFactoryRegistration
{
    FrameFactoryRegistration(int Ywlb, TFrameFactory factory, TImportDialogFactory importDialog = {});
};

// One category of the navigation tree.
struct TCategory
{
    int Ywlb;
    const char *Caption;    // UTF-8
    const char *GroupPath;  // UTF-8, "group|sub-group"
};

// The categories in tree order.
const TCategory *Categories(int *count);
