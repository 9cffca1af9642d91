#pragma once

// The contract between the navigation window and the business units: the
// query-parameter callback, the frame factory and the frame command
// interface. Header only: a business unit needs nothing of the shell.

#include <QString>
#include <QtPlugin>

#include <functional>

class QWidget;
class TBaseListFrame;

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
