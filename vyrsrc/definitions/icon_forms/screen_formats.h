/* The dialog formats of the screen folder's icons and of the scripted unit's icon. */
#ifndef VYR_SCREEN_FORMATS_H
#define VYR_SCREEN_FORMATS_H

/* The strings lay out the dialogs of window, plot, drawing and program units, and each ends with
   the same Cancel and Ok group. The syntax summary in this first one also serves as a key to the
   directives in the others. The literals are cut at a fixed width, even inside words and
   directives, and are joined with nothing between them, so blanks at their ends count. A blank
   ends a button label, so ~ stands for a blank inside one. Spaces also align the legends beside
   the input rows. */
inline constexpr char kInputWindowCreate[] =
    "%H Input window unit: %n title: %25t    width: %30i height: %20i %n Specify Format below::  "
    "              xll: %0i    yll: %0i  %n %1h%70:-18:0:40t %2^%n%-18Z%lsyntax~summary %%a:b:c:w"
    "i integer for range [a..b], initialized to c, field width=w %n %%a:b:c:wf float for range [a"
    "..b], initialized to c, field width=w %n           (to accept blank input: replace f,i by g,"
    "j, resp.) %n %%m:n:cb   button, off-value=m, on-value=n, initially=c (one of m,n) %n %%m:n:c"
    "d   as before, but button will always return to off-state %n %%lt1|t2   label previous butto"
    "n with t1 (off) and optionally t2 (on) %n %%a:b:cs   slider for range [a..b], initialized to"
    " c %n %%w:dv     display value of previous slider (d decimals, width w) %n %%[ %%]     allow"
    " only one active button between brackets %n %%R %%X     OK-button and OK-button with window "
    "close %n %%w:ht     text field of size w*h, prepend %%{initxt..%%} for init %n %%w:h:c:z=nam"
    "e named area of size w*h to accommodate graphics output %n           of plot_xy/3d/vec/serie"
    "s and write_pix units with title=name %n           For RGB use \"=:\" instead of \"=\", for "
    "RGB-3d \"=::\", z=zoom. %n %%w:h==name similarly, but w,h now in chars for embedding output "
    "wdw %n %%f:i!name callback to named unit \"name\". Output into field f, pin i %n %%#        "
    "rest of line is comment,  %%f<  next widgets to output field f %n %%h  %%H    hide window, %"
    "%H hide until exec_unit-call %n %0:0d%lTest %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The four modes form one group that closes right after the label of button 4, so one mode is
   active at a time, and mode 1 starts on. Modes 2 to 4 block just while the cursor is inside the
   window. They differ in what ends the wait: completed inputs in 2, completed inputs or the cursor
   leaving in 3, and the cursor leaving in 4. */
inline constexpr char kInputWindowConfig[] =
    " Input window: %n      block on exec when:     continue when:%n %[%0:1:1:3b%l`1    window is"
    " open       inputs completed %n %b%l`2  window is open AND     inputs completed%n      curso"
    "r is in window %n %b%l`3    - as before -       inputs completed OR %n                      "
    "      cursor exits window %n %b%l`4%]    - as before -       cursor exits window %n %[%0:1:0"
    ":10d %l`Cancel%d%l`Ok%]%H ";

/* The summary here covers display directives instead of input ones. With %8:2v the value 3.14159
   appears as 3.14 in a field 8 wide, and %-8:2v moves it to the left edge. As %% shows one percent
   sign, the user reads %w:dv where the source has %%w:dv. */
inline constexpr char kOutputWindowCreate[] =
    "%H Output window unit: %n title: %25t    width: %30i height: %20i %n Specify Format below:: "
    "               xll: %0i    yll: %0i  %n %2h%70:-18:0:40t %2^%n Format chars are: %n %%w:dv  "
    "   display value (d decimals, width w, %%-w:dv left-adjusts) %n %%wt       display text line"
    " of max width w chars %n %%R        OK-button %n %%w:h:c:z=name named area of size w*h to ac"
    "commodate graphics output %n           of plot_xy/3d/vec/series and write_pix units with tit"
    "le=name %n           optional: c=[0..1] for vertical alignment; z=zoom factor %n %%#        "
    "rest of line is comment %n %%h  %%H    hide window, %%H hide until exec_unit-call %n %0:0d%l"
    "Test %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* Row #1 spells out ranges and start values: color 2, symbol -1, size 1, where the negative symbol
   connects the points by lines. The later rows use j and g, which accept blank input, so unused
   plots can stay empty. The input choice runs from 0 to 3 and has four labels, one per value, so
   labels and range must change together. The options start as %20:20:25:10M%4:4t, meaning margins
   of 20 left, 20 right, 25 bottom and 10 top, and at least 4 ticks on both axes. Updating every 5
   calls and restarting every 100 updates restarts the plot after 500 calls. */
inline constexpr char kPlotXyCreate[] =
    "%H plot_xy - display 2d data plots %n title: %20t        width: %230i height: %200i %n windo"
    "w position:                    xll : %0i   yll : %0i %n%0l%n Initial plot limits:           "
    "     xmin: %-1f   xmax: %1f %n                                     ymin: %-1f   ymax: %1f %n"
    "%13l Specify Plots: %0l%n Plot  Color c  SymType t   Size s  Input data   Colors:        1=f"
    "oreground %n  #1: %-99:99:2:9j %-1j %-999:999:1:9g %0:3:0:11b%lxy~pnt|xycts~pnt|xy~vec|xycts"
    "~vec    2=red        3=green  %n  #2: %j %j %g %0:3b%lxy~pnt|xycts~pnt|xy~vec|xycts~vec    4"
    "=blue       5=yellow %n  #3: %j %j %g %0:3b%lxy~pnt|xycts~pnt|xy~vec|xycts~vec    6=magenta "
    "   7=cyan %n  #4: %j %j %g %0:3b%lxy~pnt|xycts~pnt|xy~vec|xycts~vec    8=white      9=black "
    "%n  #5: %j %j %g %0:3b%lxy~pnt|xycts~pnt|xy~vec|xycts~vec  SymTypes:      1=point %n  #6: %j"
    " %j %g %0:3b%lxy~pnt|xycts~pnt|xy~vec|xycts~vec    2=square     3=diamond %n  #7: %j %j %g %"
    "0:3b%lxy~pnt|xycts~pnt|xy~vec|xycts~vec    4=triangle   5=cross %n  #8: %j %j %g %0:3b%lxy~p"
    "nt|xycts~pnt|xy~vec|xycts~vec    6=plus       7=star %n  #9: %j %j %g %0:3b%lxy~pnt|xycts~pn"
    "t|xy~vec|xycts~vec    8=circle     9=histobox0 %n #10: %j %j %g %0:3b%lxy~pnt|xycts~pnt|xy~v"
    "ec|xycts~vec   10=histobox1 11=error-X %n To connect symbols by lines, specify negative symb"
    "ol code.    13=histobox2 %n %0:1:0:13?plot_xy%lMore~Details%-14Z%lFurther~Options %0:1:0:23b"
    "%lPlot~into~frontbuffer,|Plot~into~backbuffer, update graphics every  %1i call(s)%n         "
    "                & restart plot every   %0i updates (0=never) %n  Add control pins to set plo"
    "t limits of x-axis %0:1:0:6b%lNo|Yes and y-axis %0:1b%lNo|Yes%n%3l Special Options: %0l%n  %"
    "{%%20:20:25:10M%%4:4t%}%70:-3t%2^ %n  %%f:bC       set fore/background color to f,g. %%C cho"
    "oses RUX window colors %n  %%l:r:b:tM   set left,right,bottom and top margin widths l,r,b,t "
    "%n  %%x:y:u:vt   use at least x and y tick- and u,v subtick marks on x and %n              y"
    "-axis. To omit the x and/or y-axis, specify x=0 and/or y=0. %n  %%x:y:c=Text put Text at (x,"
    "y) [x,y=0..1000 c=0..8 selects centering] %n  %%pN         save/load up to p most recent poi"
    "nts to/from file. %n  %%pr         display p points in frontbuffer. %n  %%pR         collect"
    " p points in backbuffer & display, when complete.%n              In both cases, clear at nex"
    "t point & start new cycle.%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* Actions such as Init, Reset and Rescale are d buttons, which fall back to off after use. Lasting
   settings such as x-lin|x-log are b buttons, which keep their state; the label before the bar is
   the off state. The box setting starts on, so xy-Box is what shows first. */
inline constexpr char kPlotXyConfig[] =
    "%H plot_xy - display 2d data plots %n %[%d%l`Init %d%l`Reset %d%lC`lear %d%lResize %n %d%lRe"
    "`scale %d%lX-Resc`ale %d%lY-R`escale %d%lRes`tore%] %n %1'%b%l`x-lin|`x-log %1'%b%l`y-lin|`y"
    "-log %[%b%lPenup %b%lPendown%]%n %1'%0:1:1b%lNo~xy-`Box|xy-`Box            %[%0:1:0:10d %l`C"
    "ancel%d%l`Ok%]%H ";

/* Here the axis scaling is chosen at creation, while plot_xy has it in its configuration dialog.
   The buffer is counted in packets, not points: with 10 points per packet and 50 packets it holds
   500 points. The margin option %wM takes one width for all sides, unlike the four values plot_xy
   expects, so option texts cannot be moved unchanged from one unit to the other. */
inline constexpr char kXyplotCreate[] =
    "%H OBSOLETE UNIT - use plot_xy instead %n xyplot - display 2d data plots %n Title: %20t  X-s"
    "ize: %600i Y-size: %300i %n Window position:               Xll : %0i   Yll : %0i %n Plot lim"
    "its:                   xmin: %0f   xmax: %100f %n                                ymin: %-1f "
    "  ymax: %1f %n Specify Plots:%n             Color:     Symbol:     Size: %n  Plot 1:  %2j %-"
    "1j %1j  Colors:       1=foreground  %n  Plot 2:  %j %j %j    2=red        3=green  %n  Plot "
    "3:  %j %j %j    4=blue       5=yellow %n  Plot 4:  %j %j %j    6=magenta    7=cyan %n  Plot "
    "5:  %j %j %j    8=white      9=black %n  Plot 6:  %j %j %j  Symbols:       1=point %n  Plot "
    "7:  %j %j %j    2=square     3=diamond %n  Plot 8:  %j %j %j    4=triangle   5=cross %n  Plo"
    "t 9:  %j %j %j    6=plus       7=star %n  Plot 10: %j %j %j    8=circle     9=histobox0 %n  "
    "To connect symbols by lines, specify negative symbol code. %n  Plot in  %b%lFront|Back Buffe"
    "r, using packets of %1i points.%n                              buffer size is   %0i packets."
    "%n  x-axis:  %b%l[lin]|[log]  y-axis: %b%l[lin]|[log] %n Further Options: %n  %70:3t %n  %%p"
    "r   display p points in frontbuffer. %n  %%pR   collect p points in backbuffer & display, wh"
    "en complete.%n  - In both cases, clear at next point & start new cycle.%n  %%wM   set margin"
    " of width w %n  %%x:yt use at least x and y tick marks on x and  y-axis, resp.%n        (to "
    "omit an axis, specify x=0 and/or y=0) %n  %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The actions are b buttons here, not the d buttons of kPlotXyConfig, so they do not fall back to
   off by themselves. All ten sit in one group, Penup and Pendown included, so at most one is
   active. */
inline constexpr char kXyplotConfig[] =
    "%H xyplot - display 2d data plots %n %[%b%l`Init %b%l`Reset %b%lC`lear %b%lResi`ze %n %b%lRe"
    "`scale %b%l`X-Rescale %b%l`Y-Rescale %b%lRes`tore %n %b%lPen`up %b%lPendo`wn%] %[%0:1:0:10d "
    "%l`Cancel%d%l`Ok%]%H ";

/* A vector dimension of 0 means that the length is taken dynamically. The dialog asks for y limits
   and offers control pins for the y range, but has no x limits. Rows 2 to 10 accept blanks in all
   three columns, and the first row starts with color 2, connected points (symbol -1) and size 1. */
inline constexpr char kPlotVecCreate[] =
    "%H plot_vec - plot vector elements %n Title: %18t      X-size: %350i Y-size: %200i %n Window"
    " position:                 Yll : %0i   Yll : %0i %n%0l%n plot limits:                     ym"
    "in: %-1f   ymax: %1f %n vector dimension:                      %0i   [0 = dynamic dim]%n%21l"
    " Specify plots: %0l%n               Color:     Symbol:     Size:    Colors:        1=foregro"
    "und %n  Vector 1:  %2j %-1j %1g    2=red        3=green  %n  Vector 2:  %j %j %g    4=blue  "
    "     5=yellow %n  Vector 3:  %j %j %g    6=magenta    7=cyan %n  Vector 4:  %j %j %g    8=wh"
    "ite      9=black %n  Vector 5:  %j %j %g  Symbols:       1=point %n  Vector 6:  %j %j %g    "
    "2=square     3=diamond %n  Vector 7:  %j %j %g    4=triangle   5=cross %n  Vector 8:  %j %j "
    "%g    6=plus       7=star %n  Vector 9:  %j %j %g    8=circle     9=histobox0 %n  Vector 10:"
    " %j %j %g   10=histobox1 11=error cross %n To connect symbols, specify negative symbol code."
    "           13=histobox2 %n %0:1:0:13?plot_vec%lMore~Details%-5Z%lFurther~Options  offer ctrl"
    " pins to set y-axis range: %0:1b%lNo|Yes %n  %70:3t %n  %%f:bC       set fore/background col"
    "or to f,g. %%C chooses RUX window colors %n  %%l:r:b:tM   set left,right,bottom and top marg"
    "in widths l,r,b,t %n  %%x:y:c=text put text at (x,y) [x,y=0..1000 c=0..8 selects centering] "
    "%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* In %ll`ogscale the first l belongs to the label directive and the second begins the label text,
   so neither can be dropped. The six actions share a group; box and log scale stand outside it and
   can be combined freely. */
inline constexpr char kPlotVecConfig[] =
    "%H plot_vec - plot vector elements %n %[%b%l`Init %b%l`Reset %b%lC`lear %n %b%lResi`ze %b%lR"
    "e`scale %b%lRes`tore %]%n %1'%b%lNo~xy-`Box|xy-`Box %1'%b%ll`ogscale %n %[%0:1:0:10d %l`Canc"
    "el%d%l`Ok%]%H ";

/* Time window and step together give the number of steps across the plot: the start values 100 and
   1 make 100 steps, and a step of 0.5 would make 200. As in plot_xy, %pN saves and loads up to p
   recent points, an option that the plot_vec dialog does not list. */
inline constexpr char kPlotSeriesCreate[] =
    "%H plot_series - plot time series %n title: %18t  x-size: %350i y-size: %200i %n window posi"
    "tion:             xll : %0i   yll : %0i %n%0l%n plot limits:                 ymin: %-1f   ym"
    "ax: %1f %n time window & time step dt       : %100f     dt: %1f %n Specify plots %0l%n      "
    "         Color:     Symbol:     Size:    Colors:        1=foreground %n  Vector 1:  %2j %-1j"
    " %1g    2=red        3=green  %n  Vector 2:  %j %j %g    4=blue       5=yellow %n  Vector 3:"
    "  %j %j %g    6=magenta    7=cyan %n  Vector 4:  %j %j %g    8=white      9=black %n  Vector"
    " 5:  %j %j %g  Symbols:      1=point %n  Vector 6:  %j %j %g    2=square     3=diamond %n  V"
    "ector 7:  %j %j %g    4=triangle   5=cross %n  Vector 8:  %j %j %g    6=plus       7=star %n"
    "  Vector 9:  %j %j %g    8=circle     9=histobox0 %n  Vector 10: %j %j %g   10=histobox1 11="
    "error cross %n  To connect symbols, specify negative symbol code.          13=histobox2 %n %"
    "0:1:0:13?plot_series%lMore~Details%-6Z%lFurther~Options  offer ctrl pins to set y-axis range"
    ": %0:1b%lNo|Yes %n  %70:3t %n  %%pN         save/load up to p most recent points to/from fil"
    "e. %n  %%f:bC       set fore/background color to f,g. %%C chooses RUX window colors %n  %%l:"
    "r:b:tM   set left,right,bottom and top margin widths l,r,b,t %n  %%x:y:c=text put text at (x"
    ",y) [x,y=0..1000 c=0..8 selects centering] %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The six actions need no surrounding group, since d buttons return to off on their own. That
   differs from kPlotVecConfig, where the same actions are b buttons inside a group. */
inline constexpr char kPlotSeriesConfig[] =
    "%H plot_series - plot time series %n %d%l`Init %d%l`Reset %d%lC`lear %n %d%lResi`ze %d%lRe`s"
    "cale %d%lRes`tore %n %1'%b%lNo~xy-`Box|xy-`Box %1'%b%ll`ogscale %n %[%0:1:0:10d %l`Cancel%d%"
    "l`Ok%]%H ";

/* For the coordinate frame, yes stands before the bar and is therefore the off label, and no is
   the on label. Code that reads this field has to treat the on state as no frame. */
inline constexpr char kPlot3dCreate[] =
    " Make plot3d-unit: %n Window title      : %30t %n             width : %400i  height: %400i %"
    "n Default position x: %0i       y: %0i %n Coordinate frame?   %b%lyes|no %n Option string   "
    "  : %30t %n                     %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The axis rows are read across as x, y, z. The distance between labels is the number of
   subintervals times their length: 5 subintervals of 0.2 put labels 1.0 apart, and the tick value
   fixes where the series lies. The focus is limited to 0.001 to 1000, which keeps out zero and
   negative values. The eye starts at (-1, -5, 1), outside the unit-sized display cube. */
inline constexpr char kPlot3dConfig[] =
    " Configure plot3d-unit: %n Data cube: %n   center:     x=%f  y=%f  z=%f %n   size:      dx=%"
    "1f dy=%1f dz=%1f %n Display cube: %n   eye point:  x=%-1f  y=%-5f  z=%1f %n   size:      dx="
    "%1f dy=%1f dz=%1f %n Display of             x-axis:    y-axis:    z-axis: %n   # of subinter"
    "vals %n   between labels   :  %i %i %i %n   one tick at value:  %f %f %f %n   subinterval le"
    "ngth: %f %f %f %n Viewing parameters:    focus:   elevation:  azimuth: %n                   "
    "    %0.001:1000:1f %f %f %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The number of exclamation marks selects the moment at which a named unit runs. Without a button
   number, one mark means on entering the auto-loop, two while it is active and three on leaving
   it. With a button number, one means when the button goes down, two while it is held and three
   when it goes up, so %0!!!name runs the unit as button 0 is released. The three buttonmask fields
   are outside any group, so several buttons can be chosen together. */
inline constexpr char kMouseXyCreate[] =
    " Mouse unit: %n    use window  %{-1%}%20t %0:0b%l[unused] %n%0l%n Specify marker:           "
    " Colors & symbols are: %n    color       %1:9:1i  1=fg 2=r 3=g 4=b 5=y 6=m 7=c 8=w 9=b %n   "
    " symbol      %1i  1=point 2=square %n    size        %1i  3=diamond 4=triangle %n    linewid"
    "th   %1i  5=cross 6=plus 7=star %n    frame  dx:  %0i  dy: %0i %n    buffer:     %i  markers"
    " %n    settings:   %b%lAuto`Scale|Fixed`Scale %b%l`Lines|No`Lines %b%lXY-Li`mits|NoLi`mits %"
    "n    buttonmask: %b%ll`eft %b%lm`iddle %b%l`right %n%0l%n Further options [override above se"
    "ttings]: %n %5h%57:-7:0:20t%2^ %n%0l%n %%u       : unrestricted area (otherwise window only)"
    " %n %%L       : loop until pointer leaves window %n %%N       : analogous, but leave loop in"
    " absence of events %n %%iL      : loop until button i is pressed %n %%!name   : exec named u"
    "nit once when auto-loop is entered %n %%!!name  : exec named unit while auto-loop is active "
    "%n %%!!!name : exec named unit once when auto-loop is left %n %%i!name  : exec named unit wh"
    "en button i goes down  %n %%i!!name : exec named unit while button i=0..2 is down %n %%i!!!n"
    "ame: exec named unit when button i=0..2 goes up %n use neg symbol type value to draw connect"
    "ed markers %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* Wait is the mode button with a start value of 1, so the dialog opens with waiting selected in
   place of MarkOnly or NoWait. */
inline constexpr char kMouseXyConfig[] =
    " Mouse: %n%![ %b%lMarkOnly %b%lNoWait %0:1:1b%lWait%] %n %[%b%lClear %b%lRedraw%] %[%0:1:0:1"
    "0d %l`Cancel%d%l`Ok%]%H ";

/* The hot spot codes run counterclockwise from 0 at the west through 2 south, 4 east and 6 north
   to 7 at the northwest, with 8 for the center. The buttons stand in screen order, 7 6 5, then 0 8
   4, then 1 2 3, so a button's place in the string is not its code. SW starts active. The scale
   choice maps -1 to 3D, 0 to AutoScale and 1 to FixedScale, starting at 0. */
inline constexpr char kDrawStrCreate[] =
    " unit draw_str - draw string %n    use window: %{1%}%25t %0:0d%l[unused] %n    init text:  %"
    "25t %n    color       %0:9:1i (1-9 for foregnd-RGBYMCWB) %n    hot spot:   %[%b%l7-NW %b%l6-"
    "North %b%l5-NE %n                %b%l0-West %b%l8-Center %b%l4-East %n                %0:1:1"
    "b%l1-SW %b%l2-South %b%l3-SE %]%n                %-1:1:0b%l3D|Auto`Scale|Fixed`Scale %n Furt"
    "her options [can override above settings]: %n %47t %n %%B  : enable internal buffering of dr"
    "awn texts %n %%cI : undraw previous path and then draw new %n       optionally, c may specif"
    "y background color %n       (omit for black, c=0 yields input/output wdw color) %n %[%0:1:0:"
    "10d %l`Cancel%d%l`Ok%]%H ";

/* Byte, Mono and AutoScale are the off states of three separate buttons, with Float, ColorMap and
   FixedScale as their on states. As no group ties them together, each can be set without changing
   the others. */
inline constexpr char kDrawPixCreate[] =
    " unit draw_pix - draw pixel image %n Attach to window %{1%}%25t %n   pixel rect: dx = %1i dy"
    " = %1i %n   zoom factor:     %1i %b%lByte|Float %n                    %b%l`Mono|Color`Map %b"
    "%lAuto`Scale|Fixed`Scale %n Further options [override above settings]: %n %40t %n %[%0:1:0:1"
    "0d %l`Cancel%d%l`Ok%]%H ";

/* The input format decides how many values a symbol takes: 2 for x and y, or 5 once color, type
   and size follow, and one more in both cases when z is present. The type ranges from -10 to 10,
   and its sign carries meaning: 2 draws separate squares, -2 connected ones. A symbol count of 0
   makes the number dynamic. Plain %B sets up a ring buffer of 30000, and %500B one of 500. */
inline constexpr char kDrawSymCreate[] =
    " draw_sym - draw symbol(s) or line(s) %n   use window:   %{1%}%25t %n   input format: %0:1:0"
    ":25b%lxy(z)|xy(z)-color-type-size tuples %n%0l%n Specify marker:             Colors & symbol"
    "s are: %n   color         %0:9:1i  1=fg 2=r 3=g 4=b 5=y 6=m 7=c 8=w 9=b %n   symbol type:  %"
    "-10:10:2i  1=point 2=square 3=diamond %n   symbol size:  %10i  4=triangle 5=cross 6=plus %n "
    "  mode:         %-1:1:0:10b%l`3D|Auto`Scale|Fixed`Scale %2' 7=star 8=circle %n   line width:"
    "   %1i  [0 = thinnest possible line] %n%1'   # of symbols  %1i  [0 = dynamic dimension] %n%0"
    "l%n Further options [can override above settings]: %n %46t %n %%B : enable internal ring buf"
    "fering with default size of 30000 %n %%nB: enable internal ring buffering with size n %n %%I"
    " : undraw previous path and then draw new %n use neg symbol type value to draw connected mar"
    "kers %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* For %R the number of sides is half the dimension, so 6 input values give a triangle. That is why
   the option needs a dimension other than 0 and does not go with dynamic input. Rotation is read
   in radians unless %D is given. */
inline constexpr char kDrawAreaCreate[] =
    " draw_area - draw symbol(s) or line(s) %n   use window:   %{1%}%25t %n   nr of points: %-4i "
    "(0 = dyn input) %n   color         %0:9:1i  1=fg 2=r 3=g 4=b 5=y 6=m 7=c 8=w 9=b %n   mode: "
    "        %0:1:0:10b%lAuto`Scale|Fixed`Scale %n Further options [can override above settings]:"
    " %n %46t %n %%R    : regular polygon (nr of sides = dim/2, dim!=0) %n %%a:bR : rectangle of "
    "sides a,b %n %%C    : only contour (unfilled interior) %n %%D    : rotation angle in degree "
    "(instead of radian) %n %%I    : undraw previous area and then draw new %n %[%0:1:0:10d %l`Ca"
    "ncel%d%l`Ok%]%H ";

/* The mask assigns one character to each value of a record, and its last character picks the
   display mode. For records of 6 values, xy#c*P takes the first two as position, skips the third,
   uses the fourth as color, ignores the rest and draws a marker set. The letters u, v, w are
   directions for V and D but arm lengths for E. A mesh of 10 by 10 such records holds 600 values.
   Arrow options are valid just after V or D. */
inline constexpr char kDrawMeshCreate[] =
    " draw_mesh - render data 2d-grid in 2d or 3d: %n Attach to window        %{1%}%25t %0:0d%l[u"
    "nused] %n   nr of mesh points along u-direction: %10i %n                           v-directi"
    "on: %10i %n   nr of input data values per record : %1i %n Mask string to select record eleme"
    "nts for display: %n   %47t %n Selection chars: %n   #     - ignore value at this record posi"
    "tion %n   *     - ignore all remaining unselected record elements %n   x,y,z - use value as "
    "x-, y- or z-position for mesh pnt %n   u,v,w - use value as x-, y- or z-component of directi"
    "on %n   g,c   - use value as gray level or color (1-7 for WRGBYMC) %n   s,S   - use value as"
    " relative (s) or abs (S) marker size %n   m     - use value as marker type (1=dot,2=square,3"
    "=diamond %n                        4=triangle,5=cross,6=plus,7=star,8=circle) %n Display mod"
    "e is selected by last char: %n   P     - draw xy-marker set  %n   M     - draw xy-marker mes"
    "h  %n   G     - draw hexagonal xy-marker mesh  %n   V,D   - draw vector/direction field, dir"
    "ection = (u,v,w) %n   E     - draw  error crosses, arm lengths are u,v,w %n Arrow options (o"
    "nly after V,D above): %n  %%sa %%sA  - attach unfilled (filled for %%A) arrows of size s %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* Color, marker type and size are called defaults because the mask letters c, g, m, s and S can
   supply them per record. The line width has a lower bound of 0.01, so zero cannot be entered. */
inline constexpr char kDrawMeshConfig[] =
    " draw_mesh - render data grid in 2d: %n x-Range:     min = %0f max = %1f %n y-Range:     min"
    " = %0f max = %1f %n default color:   = %1i (1-9 for foregnd-RGBYMCWB) %n marker type:     = "
    "%1i (1-8 for dot,square,diamond, %n                         triangle,cross,plus,star,circle "
    "%n default size:    = %10f %n linewidth:       = %1'%0.01:100:1f %n %[%0:1:0:10d %l`Cancel%d"
    "%l`Ok%]%H ";

/* The window is cleared when the first input equals the number entered here, not on any nonzero
   input; the start value is 1. */
inline constexpr char kClearWindowCreate[] =
    " unit clear_window - clear a window %n use window     %{1%}%25t %0:0d%l[unused] %n Clear whe"
    "n Inp[0] = %1i %n                     %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kWindowToEpsCreate[] =
    " unit window_to_eps - %n successor wdw to use: %25t %0:0b%lunused %n name of output file: %n"
    " %{out.eps%}%50t %n size of bounding box %n width   : %10f cm   (to preserve aspect ratio, s"
    "et %n height  : %10f cm    one of width or height to zero) %n Options : %40t %n %%wL   use u"
    "niform linewidth of w points %n %%w:sL use uniform linewidth of w+s*pixelwidth points %n %%w"
    "F   draw clipping frame of width w %n %%D    translate colors to line dash pattern %n %%wG  "
    " all lines in gray level w (0..1=black..white) %n %%I    invert intensity values of bitmap i"
    "mage portions %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The copy choice maps -1 to front into back, 0 to no copy and 1 to back into front. Clearing the
   back buffer starts switched on; the lone dash is the label of its off state. */
inline constexpr char kUseBufferCreate[] =
    " unit use_buffer - redirect graphics output for %n window     %{1%}%25t %n into       %b%lfr"
    "ont|back buffer %n and        %-1:1:2:30b%lcpy~frontbuffer~>~backbuffer|-|cpy~backbuffer~>~f"
    "rontbuffer%n            %0:1:1b%l-|clear~backbuffer%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kDrawEllipseCreate[] =
    " Unit draw_ellipse - unit to draw ellipse %n attach to window %{-1%}%20t %n initial color:  "
    " %0:7:0:5i  %n settings:        %0:1:1b%lFixedScale|AutoScale %-1:5:0b%lstandard|centered|3-"
    "Point~I|3-Point~II|matrix|circle|circ-arc %b%lRadian|Degree  %n Further options: %20t %n %%B"
    "    buffered drawing (excludes %%I option) %n %%I    inverse drawing (excludes %%B option) %"
    "n %%G    additional output X[6]: (x0,y0) ellipse center, %n       (cos(w),sin(w)) = angle of"
    " major axis with x-axis %n       (a,b) = lengths of major and minor axis %n %%ar   resolutio"
    "n a (default=1) %n %%a:bs scaling %n %%a:bo offsets %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kDrawEllipseConfig[] =
    " draw_ellipse: (not implem.) %n %[%b%lClear %b%lRedraw%]%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H"
    " ";

/* The dimensions dx and dy are whole numbers of grid points, 10 each at the start, and are
   independent of the float range xmin to ymax that places the grid in the plane. */
inline constexpr char kIsoContourCreate[] =
    " unit iso_contour - draw iso-contour %n operands: %0i %n attach to window: %{-1%}%25t %n dim"
    "ensions of isodata: %n dx     = %10i %n dy     = %10i %n levels = %1i %n color  = %0:7:1i %n"
    " Isodata range: %n xmin   = %0f   xmax = %1f %n ymin   = %0f   ymax = %1f %n Further options"
    ":  %25t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The three dimensions multiply: the start values describe a volume of 10 * 10 * 10 = 1000 values.
   The level is not asked for here but in kIsoSurfaceConfig. */
inline constexpr char kIsoSurfaceCreate[] =
    " unit iso_surface - %n operands: %0i %n Dimensions of volumed data: %n Dx = %10i %n Dy = %10"
    "i %n Dz = %10i %n Further options: %n %40t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* A surface has one level, entered as a float without limits so that negative data levels work
   too. */
inline constexpr char kIsoSurfaceConfig[] =
    " Level value = %0f %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The // inside the start text is part of the string, not a comment, and the doubled backslash
   puts a single one before the closing %}. Quotes in the help text need their backslashes for the
   same reason. In the sample declaration n = 2 gives a[2*n-1] three elements, matching its list
   {1,2,n}. The X, Y, Z and T rows number their choices 0 input, 1 output and 2 internal and start
   at 2, so programs that declare their pins with INP and OUT can leave them alone. */
inline constexpr char kProgUnitCreate[] =
    " prog_unit - interprete program with restricted c-syntax: %n %3h%{// TEMPFILE=*.c (hint for "
    "Ctrl-J cmd)\\%}%80:-22:0:300t %2^%n %0:1:0:9?string.so%lstring %?file.so%lfile %?vector.so%l"
    "vector %?matrix.so%lmatrix %?draw.so%ldraw %?adaptive.so%ladaptive %?spectral.so%lspectral %"
    "?libraries.so%lother %n%0Z%lsyntax~summary (more details are %0:1:0:6?prog_unit%lhere ) %n -"
    " declarations optional, undeclared vars are float by default %n - 1d-array and const var dec"
    "larations at top, function defs next, e.g. %n      const n=2; static float *p,a[2*n-1]={1,2,"
    "n}, v[]={M_PI,8}; f(float i){...} %n - declarations can assign strings:  char t[]=\"hello wo"
    "rld\"; %n - INP/OUT to declare variables as input or output pins, e.g. INP float x[10]; %n -"
    " only comparisons as bool, pointer mem alloc with p=new(size) %n - ops ++ -- + - * / %% ^ ! "
    "< <= > >= == != && || += -= *= /= := |A| |A|[d] %n - built-in functions include: abs,exp,log"
    ",sqrt,sin,cos,tan,atan,acos,bgnof,endof %n   seed,rnd,noneg,step,printf,sprintf,floor,ceil,r"
    "int,strlen,system,dimof,new,resize %n - exec_opnd(n),adapt_opnd(n) to exec/adapt successor u"
    "nit n (n=number or name) %n - array assignments and matrix ops with ':=', e.g.  x := A^(-1)*"
    "y;  to solve Ax=y %n - predefined goto labels EXEC,ADAPT,INIT,RESET (only outside functions)"
    " %n - '#import \"sharedlib\"' for extensions, e.g. #import \"file\" %n%-5Z%linterface interf"
    "ace:     X():   %1'%0:2:2:10b%linput|output|internal      NX =  %1i %2'%b%lfloat|string %n  "
    "              Y():   %1'%0:2:2b%linput|output|internal      NY =  %1i %2'%b%lfloat|string %n"
    "                Z():   %1'%0:2:2b%linput|output|internal      NZ =  %1'%1i %2'%b%lfloat|stri"
    "ng %n                T():   %1'%0:2:2b%linput|output|internal      NT =  %1'%1i %2'%b%lfloat"
    "|string %n DEPRECATED. Instead use INP/OUT for declaration of input/output variables %0:0:0:"
    "1d%n%0l%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The name field starts out as prog. Init and Reset are d buttons in one group, separate from the
   Cancel and Ok group. */
inline constexpr char kProgUnitConfig[] =
    "prog_unit - tiny c-program %n choose name: %{prog%}%20t %n %[%d%lInit %d%lReset%] %[%0:1:0:1"
    "0d %l`Cancel%d%l`Ok%]%H ";

#endif
