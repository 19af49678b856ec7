select * from karvo.karvo_session where name like '*BDE*%' order by n_value
