# The look that "#ruxstyle" gives the windows of Tcl units: the colour of
# their root window (RuxWdwCol) and the option database defaults of Tk.
set RuxWdwCol SteelBlue2
option add *background SteelBlue2 widgetDefault
option add *activeBackground LightSteelBlue1 widgetDefault
option add *highlightBackground SteelBlue2 widgetDefault
option add *troughColor SteelBlue3 widgetDefault
