SELECT localtimestamp(0) AS "Data"
