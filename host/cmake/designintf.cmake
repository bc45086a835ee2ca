# Designer interfaces: registration, component and property editors, designer windows.
orv_add_library(OrvHostDesignIntf SOURCES host/designintf/*.cpp LIBS OrvHostControls)
