library(testthat)
library(flexfit)

test_check("flexfit")
