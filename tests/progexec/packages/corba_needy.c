/* A script package that cannot load: it needs data of a library that is never there. */
extern int orb_object_corba;
int *corba_needy_link = &orb_object_corba;
const char *FUNCTIONS[] = {"int corba_needy_link", 0};
