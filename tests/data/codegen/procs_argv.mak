
# program to compile:

  NAME   = procs

# specify architecture:

  ARCH   = linux

# location of RUX binaries:

  RUX    = BUILD/o.$(ARCH)
  RUXQ   = 'BUILD'/o.$(ARCH)

# object files for referenced RUX folders:

  RUXOBJ = $(RUX)/rux_stdr.o 
  RUXOBJQ = $(RUXQ)/rux_stdr.o 

# The make template of generated programs: the editor writes NAME, ARCH,
# RUX and RUXOBJ above it (for file names), and RUXQ and RUXOBJQ (the
# same quoted for command lines). The library names none of the window, image
# and system libraries it uses, so the program links them itself, and so it
# does with those a folder object calls: beside such an object rux_X.o lies
# rux_X.mak, which adds them to RUXFOLDERLIBS.

  CC      = gcc
  CFLAGS  = -O2 -Wall -Werror=implicit-function-declaration
  LIBS    = -L$(RUXQ) -lrux -Wl,-rpath,$(RUXQ) $(RUXFOLDERLIBS) $(RUXLIBS)

# how the library itself was built (sanitizer flags the program must share)
# and the libraries it calls (RUXLIBS)
  -include $(RUX)/rux_build.mak
  -include $(RUXOBJ:.o=.mak)

$(NAME): $(NAME).c  $(RUXOBJ)
	$(CC) $(CFLAGS) $(RUXCFLAGS) -I$(RUXQ) -o $(NAME) $(NAME).c $(RUXOBJQ) $(LIBS) $(RUXLDFLAGS)

$(NAME).o: $(NAME).c 
	$(CC) $(CFLAGS) $(RUXCFLAGS) -I$(RUXQ) -c -o $(NAME).o $(NAME).c

# the option file: the parameters' definitions of the source as C code
%.opt: %.c
	$(RUXQ)/vyr_optgen $< $@

clean:
	rm -f $(NAME) $(NAME).o 
