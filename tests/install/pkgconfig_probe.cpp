// Built with nothing but the flags pkg-config gives for orvdbgrid: a grid with two columns on a headless form.
#include <cstdio>
#include <cstdlib>

#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

int main() {
    setenv("ORV_HEADLESS", "1", 1);
    host::TForm* Form = host::Application->CreateForm<host::TForm>();
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->GetColumns()->Add()->SetFieldName("title");
    Grid->GetColumns()->Add()->SetFieldName("year");
    Form->Show();
    host::Application->ProcessMessages();
    std::printf("pkg-config program: grid with %d columns\n", Grid->GetColumns()->Count());
    return 0;
}
