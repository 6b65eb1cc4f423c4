/**************************************************************************** 
 *
 *  header file procs.h [created by Vyr]
 *
 ****************************************************************************/

extern unitptr Box0(int,unitptr);
extern unitptr Box2(int,unitptr);
