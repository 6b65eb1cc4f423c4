
# The make template of generated programs: the editor writes NAME, ARCH,
# RUX and RUXOBJ above it. The library names none of the window, image
# and system libraries it uses, so the program links them itself.

  CC      = gcc
  CFLAGS  = -O2 -Wall -Werror=implicit-function-declaration
  LIBS    = -L$(RUX) -lrux -Wl,-rpath,$(RUX) $(RUXLIBS)

# how the library itself was built (sanitizer flags the program must share)
# and the libraries it calls (RUXLIBS)
  -include $(RUX)/rux_build.mak

$(NAME): $(NAME).c $(NAME).opt $(RUXOBJ)
	$(CC) $(CFLAGS) $(RUXCFLAGS) -I$(RUX) -o $(NAME) $(NAME).c $(RUXOBJ) $(LIBS) $(RUXLDFLAGS)

$(NAME).o: $(NAME).c $(NAME).opt
	$(CC) $(CFLAGS) $(RUXCFLAGS) -I$(RUX) -c -o $(NAME).o $(NAME).c

# the option file: the parameters' definitions of the source as C code
%.opt: %.c
	$(RUX)/vyr_optgen $< $@

clean:
	rm -f $(NAME) $(NAME).o $(NAME).opt
