/* An empty shared object, copied under the names of libraries that the loader must open. */
void empty_object_function(void) {}
