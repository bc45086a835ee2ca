// A plain program built on the library, for the real-window tests of what only a whole process shows: a form with a
// grid on a few in-memory records, shown until its window closes. It prints "shown" once the form is up and
// "closed" after the message loop ended, and exits 0; a failure to start is the library's own message. With the
// argument "dialog" a message box waits over the form before the loop runs.
#include <cstdio>
#include <string>

#include "host/Dialogs.h"

#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

int main(int argc, char** argv) {
    host::TForm* Form = host::Application->CreateForm<host::TForm>();
    Form->SetCaption("xreal app");
    Form->SetBounds(20, 20, 320, 200);
    auto* Data = new host::TMemDataSet(Form);
    Data->GetFieldDefs()->Add("NAME", host::ftString, 20);
    Data->CreateDataSet();
    for (const char* Name : {"Ada", "Grace", "Edsger"}) {
        Data->Append();
        Data->FieldByName("NAME")->SetAsString(Name);
        Data->Post();
    }
    auto* Source = new host::TDataSource(Form);
    Source->SetDataSet(Data);
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    Grid->SetDataSource(Source);
    Form->Show();
    host::Application->ProcessMessages();
    std::printf("shown\n");
    std::fflush(stdout);
    if (argc > 1 && std::string(argv[1]) == "dialog") host::ShowMessage("Waiting for the user.");
    host::Application->Run();
    std::printf("closed\n");
    return 0;
}
