SELECT current_user AS "USER"
